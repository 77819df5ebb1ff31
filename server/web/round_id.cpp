#include "round_id.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

#include "runtime/crypto_text.hpp"

namespace web {

std::string new_round_id(const std::string& prefix) {
    static std::atomic<std::int64_t> last{0};
    const std::int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // Never the same or a smaller count twice, even when the clock steps back.
    std::int64_t seen = last.load(), mine = 0;
    do {
        mine = std::max(now, seen + 1);
    } while (!last.compare_exchange_weak(seen, mine));
    char ordered[16];
    std::snprintf(ordered, sizeof ordered, "%013llx", static_cast<unsigned long long>(mine));
    return prefix + ordered + rt::random_hex(6);
}

}  // namespace web

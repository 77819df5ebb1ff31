// Round ids sort in the order they were made (so the key index takes each at its right edge)
// and stay unique when made at once on many threads.
#include "round_id.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

namespace {

TEST(RoundId, LaterIdsSortAfterEarlierOnesAndNoneRepeatsAcrossThreads) {
    constexpr int kThreads = 8, kEach = 5000;
    std::vector<std::vector<std::string>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kEach; ++i) made[t].push_back(web::new_round_id("sol-"));
        });
    for (auto& t : threads) t.join();
    std::set<std::string> all;
    for (const auto& ids : made) {
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
        all.insert(ids.begin(), ids.end());
    }
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_LT(*all.rbegin(), web::new_round_id("sol-"));
}

}  // namespace

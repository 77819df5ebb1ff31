#include "runtime/crypto_text.hpp"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace rt {

void crypto_ready() {
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium could not start");
}

std::string to_hex(const unsigned char* p, std::size_t n) {
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), p, n);
    out.pop_back();
    return out;
}

std::string random_hex(std::size_t bytes) {
    crypto_ready();
    std::vector<unsigned char> b(bytes);
    randombytes_buf(b.data(), b.size());
    return to_hex(b.data(), b.size());
}

}  // namespace rt

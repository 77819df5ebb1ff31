#include "social_token/social_token.hpp"

#include <sodium.h>

#include <charconv>
#include <stdexcept>

#include "runtime/crypto_text.hpp"

namespace social_token {

namespace {
std::string mac(const std::string& key, const std::string& message) {
    unsigned char k[crypto_auth_hmacsha256_KEYBYTES] = {};
    crypto_hash_sha256(k, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    unsigned char out[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256(out, reinterpret_cast<const unsigned char*>(message.data()), message.size(), k);
    return rt::to_hex(out, sizeof out);
}

}  // namespace

std::string sign(const std::string& key, const std::string& id, std::int64_t expires_at) {
    rt::crypto_ready();
    std::string body = id + "." + std::to_string(expires_at);
    return body + "." + mac(key, body);
}

bool verify(const std::string& key, const std::string& token, const std::string& id, std::int64_t now) {
    rt::crypto_ready();
    if (key.empty()) return false;
    auto last = token.rfind('.');
    if (last == std::string::npos) return false;
    std::string body = token.substr(0, last), given = token.substr(last + 1);
    auto mid = body.rfind('.');
    if (mid == std::string::npos || body.substr(0, mid) != id) return false;
    std::int64_t expires = 0;
    const char* first = body.data() + mid + 1;
    const char* end = body.data() + body.size();
    auto [ptr, ec] = std::from_chars(first, end, expires);
    if (ec != std::errc() || ptr != end) return false;
    if (expires < now || expires - now > kMaxLifetimeSeconds + kClockSkewSeconds) return false;
    std::string want = mac(key, body);
    return given.size() == want.size() && sodium_memcmp(given.data(), want.data(), want.size()) == 0;
}

}  // namespace social_token

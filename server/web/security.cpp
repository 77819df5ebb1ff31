#include "security.hpp"

#include <sodium.h>

#include <stdexcept>
#include <vector>

#include "runtime/sha256.hpp"

namespace web {

namespace {
void init() {
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium could not start");
}

std::string hex(const unsigned char* p, std::size_t n) {
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), p, n);
    out.pop_back();
    return out;
}

std::string mac(const std::string& key, const std::string& message) {
    return rt::hmac_sha256_hex(key, message);
}
}  // namespace

std::string hash_password(const std::string& pass, HashCost cost) {
    init();
    char out[crypto_pwhash_STRBYTES];
    unsigned long long ops =
        cost == HashCost::Interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE : crypto_pwhash_OPSLIMIT_MIN;
    std::size_t mem = cost == HashCost::Interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE : crypto_pwhash_MEMLIMIT_MIN;
    if (crypto_pwhash_str_alg(out, pass.data(), pass.size(), ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing");
    return out;
}

bool verify_password(const std::string& hash, const std::string& pass) {
    init();
    if (hash.empty()) return false;
    return crypto_pwhash_str_verify(hash.c_str(), pass.data(), pass.size()) == 0;
}

std::string new_token() {
    init();
    unsigned char b[32];
    randombytes_buf(b, sizeof b);
    return hex(b, sizeof b);
}

std::string token_digest(const std::string& token) {
    return rt::sha256_hex(token);
}

std::string sign_social_token(const std::string& key, const std::string& fb_id, std::int64_t expires_at) {
    init();
    std::string body = fb_id + "." + std::to_string(expires_at);
    return body + "." + mac(key, body);
}

bool verify_social_token(const std::string& key, const std::string& token, const std::string& fb_id, std::int64_t now) {
    init();
    auto last = token.rfind('.');
    if (last == std::string::npos) return false;
    std::string body = token.substr(0, last), given = token.substr(last + 1);
    auto mid = body.rfind('.');
    if (mid == std::string::npos || body.substr(0, mid) != fb_id) return false;
    std::int64_t expires = 0;
    try {
        expires = std::stoll(body.substr(mid + 1));
    } catch (...) {
        return false;
    }
    if (expires < now) return false;
    std::string want = mac(key, body);
    return given.size() == want.size() && sodium_memcmp(given.data(), want.data(), want.size()) == 0;
}

}  // namespace web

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

}  // namespace

namespace {
struct Params {
    unsigned long long ops;
    std::size_t mem;
};
Params params(HashCost cost) {
    if (cost == HashCost::Minimal) return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
    return {2, std::size_t{19} << 20};
}
}  // namespace

std::string hash_password(const std::string& pass, HashCost cost) {
    init();
    char out[crypto_pwhash_STRBYTES];
    Params p = params(cost);
    if (crypto_pwhash_str_alg(out, pass.data(), pass.size(), p.ops, p.mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing");
    return out;
}

bool verify_password(const std::string& hash, const std::string& pass) {
    init();
    if (hash.empty()) return false;
    return crypto_pwhash_str_verify(hash.c_str(), pass.data(), pass.size()) == 0;
}

bool needs_rehash(const std::string& hash, HashCost cost) {
    init();
    Params p = params(cost);
    return crypto_pwhash_str_needs_rehash(hash.c_str(), p.ops, p.mem) != 0;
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

}  // namespace web

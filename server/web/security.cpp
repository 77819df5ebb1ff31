#include "security.hpp"

#include <sodium.h>

#include <stdexcept>
#include <vector>

#include "runtime/crypto_text.hpp"
#include "runtime/sha256.hpp"

namespace web {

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
    rt::crypto_ready();
    char out[crypto_pwhash_STRBYTES];
    Params p = params(cost);
    if (crypto_pwhash_str_alg(out, pass.data(), pass.size(), p.ops, p.mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing");
    return out;
}

bool verify_password(const std::string& hash, const std::string& pass) {
    rt::crypto_ready();
    if (hash.empty()) return false;
    return crypto_pwhash_str_verify(hash.c_str(), pass.data(), pass.size()) == 0;
}

bool needs_rehash(const std::string& hash, HashCost cost) {
    rt::crypto_ready();
    Params p = params(cost);
    return crypto_pwhash_str_needs_rehash(hash.c_str(), p.ops, p.mem) != 0;
}

std::string new_token() {
    return rt::random_hex(32);
}

std::string token_digest(const std::string& token) {
    return rt::sha256_hex(token);
}

}  // namespace web

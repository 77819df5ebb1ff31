#include "runtime/sha256.hpp"

#include <sodium.h>

namespace rt {

std::string sha256_hex(const std::string& data) {
    unsigned char out[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(out, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, out, sizeof out);
    return hex;
}

std::string sha256_hex(const Bytes& data) {
    return sha256_hex(std::string(data.begin(), data.end()));
}

}  // namespace rt

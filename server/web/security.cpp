#include "security.hpp"

#include "runtime/crypto_text.hpp"
#include "runtime/sha256.hpp"

namespace web {

std::string new_token() {
    return rt::random_hex(32);
}

std::string token_digest(const std::string& token) {
    return rt::sha256_hex(token);
}

}  // namespace web

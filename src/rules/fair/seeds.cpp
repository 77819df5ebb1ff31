#include "rules/fair/seeds.hpp"

#include "runtime/crypto_text.hpp"
#include "runtime/sha256.hpp"

namespace fair {

std::string new_server_seed() {
    return rt::random_hex(32);
}

std::string new_client_seed() {
    return rt::random_hex(8);
}

bool is_server_seed(const std::string& s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool is_client_seed(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_'))
            return false;
    return true;
}

std::string commitment_of(const std::string& serverSeed) {
    return rt::sha256_hex(serverSeed);
}

std::string round_randomness(const std::string& serverSeed, const std::string& clientSeed, std::int64_t counter) {
    return rt::hmac_sha256_hex(serverSeed, clientSeed + ":" + std::to_string(counter));
}

std::uint64_t solitaire_seed(const std::string& randomness) {
    return std::stoull(randomness.substr(0, 16), nullptr, 16);
}

}  // namespace fair

#pragma once
// Password hashes, session tokens and the social network's signed access tokens.

#include <cstdint>
#include <optional>
#include <string>

namespace web {

enum class HashCost {
    Interactive,  ///< for real accounts
    Minimal       ///< for tests only: fast, still salted
};

/// A slow salted hash (argon2id) of what the client sends as `pass`.
std::string hash_password(const std::string& pass, HashCost cost);
bool verify_password(const std::string& hash, const std::string& pass);

/// A fresh random session token (64 hex digits) and the form it is stored in.
std::string new_token();
std::string token_digest(const std::string& token);

/// Access tokens the simulated social network hands out: "<id>.<expiry>.<mac>", the mac an
/// HMAC-SHA256 under the key the network and this server share.
std::string sign_social_token(const std::string& key, const std::string& fb_id, std::int64_t expires_at);
bool verify_social_token(const std::string& key, const std::string& token, const std::string& fb_id, std::int64_t now);

}  // namespace web

#pragma once
// Access tokens of the social network: "<id>.<expiry>.<mac>", the mac an HMAC-SHA256 under a
// key the network and the web host share. Both sides link this, and nothing else of each other.

#include <cstdint>
#include <filesystem>
#include <string>

namespace social_token {

/// The longest a token may live; one that claims more is refused.
inline constexpr std::int64_t kMaxLifetimeSeconds = 3600;
/// How far the network's clock may run ahead of the verifier's: a token signed for the whole
/// hour by a clock a little ahead still verifies.
inline constexpr std::int64_t kClockSkewSeconds = 300;

/// A token for `id` that expires at `expires_at` (seconds since the epoch).
std::string sign(const std::string& key, const std::string& id, std::int64_t expires_at);
/// True when `token` was signed under `key` for `id`, has not expired at `now` and does not
/// outlive kMaxLifetimeSeconds (give or take kClockSkewSeconds). An empty key verifies nothing.
bool verify(const std::string& key, const std::string& token, const std::string& id, std::int64_t now);

}  // namespace social_token

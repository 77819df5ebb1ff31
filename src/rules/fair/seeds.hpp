#pragma once
// Commit, then reveal: the seeds every deal is drawn from and how a round's randomness
// follows from them. The web host keeps each player's server seed and shows only its
// commitment until it is rotated; the app, `orvanta verify` and anyone's own checker
// recompute a round from these few lines (the README writes them out with numbers).

#include <cstdint>
#include <string>

namespace fair {

/// A fresh server seed (or shoe seed): 32 bytes from the secure source, 64 hex digits.
std::string new_server_seed();
/// A fresh client seed: 8 random bytes as 16 hex digits (the player may choose another).
std::string new_client_seed();
/// 64 lowercase hexadecimal digits.
bool is_server_seed(const std::string& s);
/// 1 to 64 characters, each a letter, a digit, '-' or '_' (no ':', which joins it to the counter).
bool is_client_seed(const std::string& s);

/// The commitment to a seed: SHA-256 of its 64 hex digits as text, in hex.
std::string commitment_of(const std::string& serverSeed);
/// The randomness of the round numbered `counter`: HMAC-SHA256 keyed with the server seed's
/// text, over "clientSeed:counter", in hex.
std::string round_randomness(const std::string& serverSeed, const std::string& clientSeed, std::int64_t counter);
/// A solitaire round's seed: the randomness's first 16 hex digits as a 64-bit number.
std::uint64_t solitaire_seed(const std::string& randomness);
/// An Andar Bahar game's seed: the randomness itself (its rounds are shuffled from it).
inline const std::string& andar_bahar_seed(const std::string& randomness) {
    return randomness;
}

}  // namespace fair

#pragma once
// Password hashes and session tokens.

#include <cstdint>
#include <optional>
#include <string>

namespace web {

enum class HashCost {
    Interactive,  ///< for real accounts: argon2id, 19 MiB, 2 passes
    Minimal       ///< for tests only: fast, still salted
};

/// A slow salted hash (argon2id) of what the client sends as `pass`.
std::string hash_password(const std::string& pass, HashCost cost);
/// Checks `pass` against a stored hash of any parameters (older hashes keep verifying).
bool verify_password(const std::string& hash, const std::string& pass);
/// Whether a stored hash was made with other parameters than `cost` makes today.
bool needs_rehash(const std::string& hash, HashCost cost);

/// While one lives on a thread, that thread's password hashes reuse one block of memory
/// instead of taking and giving back their tens of megabytes each time (the hash pool's
/// threads hold one each).
class ReusedHashMemory {
public:
    ReusedHashMemory();
    ~ReusedHashMemory();
    ReusedHashMemory(const ReusedHashMemory&) = delete;
    ReusedHashMemory& operator=(const ReusedHashMemory&) = delete;
};

/// A fresh random session token (64 hex digits) and the form it is stored in.
std::string new_token();
std::string token_digest(const std::string& token);

}  // namespace web

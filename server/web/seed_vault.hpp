#pragma once
// Server seeds at rest: sealed (XSalsa20-Poly1305) under the host's seed key, so that a copy of
// the database alone does not tell the deals still to come.

#include <string>

namespace web {

class SeedVault {
public:
    /// `keyHex`: 64 hex digits; empty: a key made for this process (tests; nothing survives it).
    explicit SeedVault(const std::string& keyHex);
    /// "s1:" and the nonce and sealed text in hex.
    std::string seal(const std::string& seed) const;
    /// The seed; throws Fault("SeedKey") when the text was not sealed under this key.
    std::string open(const std::string& sealed) const;
    /// 64 hex digits of a fresh key.
    static std::string newKey();

private:
    std::string key_;  // 32 bytes
};

}  // namespace web

#pragma once
#include <string>

#include "runtime/value.hpp"

namespace rt {
/// SHA-256 of `data` as 64 lowercase hexadecimal digits.
std::string sha256_hex(const Bytes& data);
std::string sha256_hex(const std::string& data);
/// HMAC-SHA256 (RFC 2104) of `message` under `key` itself, as 64 lowercase hexadecimal
/// digits: every signature between the servers is made and checked by this one helper.
std::string hmac_sha256_hex(const std::string& key, const std::string& message);
/// Compares two digests in time that does not depend on where they differ.
bool same_digest(const std::string& a, const std::string& b);
}  // namespace rt

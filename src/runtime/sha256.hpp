#pragma once
#include <string>

#include "runtime/value.hpp"

namespace rt {
/// SHA-256 of `data` as 64 lowercase hexadecimal digits.
std::string sha256_hex(const Bytes& data);
std::string sha256_hex(const std::string& data);
}  // namespace rt

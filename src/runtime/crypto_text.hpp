#pragma once
// libsodium made ready once, and bytes as text: what the digests, tokens and keys share.

#include <cstddef>
#include <string>

namespace rt {
/// Starts libsodium (once; later calls return at once). Throws when it cannot start.
void crypto_ready();
/// `n` bytes as 2·n lowercase hexadecimal digits.
std::string to_hex(const unsigned char* p, std::size_t n);
/// `bytes` random bytes from the system's secure source, as hexadecimal digits.
std::string random_hex(std::size_t bytes);
}  // namespace rt

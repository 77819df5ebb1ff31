#pragma once
// MD5 (RFC 1321) of a text's UTF-8 bytes, as the sign-in and registration requests send it.

#include <string>

namespace MD5 {
/// 32 lowercase hexadecimal digits of the digest of `utf8`'s bytes.
std::string encrypt(const std::string& utf8);
/// The same for UTF-16 text: a surrogate pair becomes one four-byte UTF-8 sequence.
std::string encrypt(const std::u16string& text);
/// UTF-16 to UTF-8 (an unpaired surrogate becomes U+FFFD).
std::string utf8_of(const std::u16string& text);
}  // namespace MD5

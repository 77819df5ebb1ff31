#pragma once
// Player names: what a name may be, and the key that makes two names the same player.

#include <optional>
#include <string>

namespace web {

/// The most characters (code points) a name may have.
inline constexpr std::size_t kMaxNameChars = 32;

/// `raw` trimmed of white space at both ends, when what is left is 1 to kMaxNameChars
/// characters of valid UTF-8 with no control, format, separator, unassigned, private-use or
/// default-ignorable characters (NUL, zero-width joiners, bidi overrides...); nullopt otherwise.
std::optional<std::string> clean_name(const std::string& raw);

/// A name made from what another network calls the player: invalid bytes and characters a
/// name may not hold dropped, white space trimmed, cut to `max_chars`. Empty when nothing is
/// left.
std::string fit_name(const std::string& raw, std::size_t max_chars = kMaxNameChars);

/// Characters (code points) of a valid UTF-8 text.
std::size_t name_chars(const std::string& name);

/// The form two names share when they differ only in letter case or in compatibility forms
/// (case folded, NFKC): the key of the unique index on player names.
std::string name_key(const std::string& name);

}  // namespace web

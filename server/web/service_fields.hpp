#pragma once
// Reading and writing the loosely typed fields of the app's request and answer records.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "fault.hpp"
#include "runtime/exact_integer.hpp"
#include "runtime/value.hpp"

namespace web::fields {

/// A field as text: texts as they are, numbers in their usual decimal form, anything else "".
inline std::string text(const rt::Record& in, const char* key) {
    const rt::Value& v = in.get(key);
    if (v.is_string()) return v.as_string();
    if (v.is_number()) return rt::to_text(v);
    return {};
}

/// A whole number from a number or numeric text; nullopt for anything else.
inline std::optional<std::int64_t> whole(const rt::Record& in, const char* key) {
    double d = rt::to_real(in.get(key));
    if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 1e15) return std::nullopt;
    return static_cast<std::int64_t>(d);
}

/// A stake written as the app writes one: decimal digits only (no sign, space or exponent),
/// at most 15 of them.
inline std::optional<std::int64_t> digits(const std::string& t) {
    if (t.empty() || t.size() > 15 || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoll(t);
}

/// A stake field: a number held exactly (see rt::exact_integer), or its digits as text.
inline std::optional<std::int64_t> stake(const rt::Record& in, const char* key) {
    const rt::Value& v = in.get(key);
    return v.is_string() ? digits(v.as_string()) : rt::exact_integer(v);
}

/// An integer answer field: 32-bit where it fits, a double beyond.
inline rt::Value number(std::int64_t n) {
    if (n >= INT32_MIN && n <= INT32_MAX) return rt::Value(static_cast<int>(n));
    return rt::Value(static_cast<double>(n));
}

/// Bounds of the texts a request may carry, in bytes.
inline constexpr std::size_t kMaxPassBytes = 1024;
inline constexpr std::size_t kMaxSocialIdBytes = 64;
inline constexpr std::size_t kMaxEmailBytes = 254;
inline constexpr std::size_t kMaxUrlBytes = 1024;
inline constexpr std::size_t kMaxShortTextBytes = 32;

/// text(), refused as a bad request when longer than `max` bytes.
inline std::string bounded(const rt::Record& in, const char* key, std::size_t max) {
    std::string t = text(in, key);
    if (t.size() > max)
        throw Fault("BadRequest", std::string(key) + " is longer than " + std::to_string(max) + " bytes");
    return t;
}

inline rt::Record message(const std::string& m) {
    return rt::Record{{"message", m}};
}

}  // namespace web::fields

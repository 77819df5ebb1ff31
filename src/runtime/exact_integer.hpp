#pragma once
// A whole number read exactly from a value, for stakes: never wrapped, rounded or parsed.

#include <cmath>
#include <cstdint>
#include <optional>

#include "runtime/value.hpp"

namespace rt {

/// The whole number a number holds exactly: an integer, or a double without a fraction within
/// ±2^53. Nothing for text, a fraction, a value past that range, or anything else.
inline std::optional<std::int64_t> exact_integer(const Value& v) {
    if (v.is_int()) return v.as_int();
    if (!v.is_double()) return std::nullopt;
    double d = v.as_double();
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > kExact) return std::nullopt;
    return static_cast<std::int64_t>(d);
}

}  // namespace rt

#pragma once
// Values to and from JSON (stored records, art descriptions, settings).

#include <nlohmann/json.hpp>

#include "runtime/value.hpp"

namespace rt {

nlohmann::json to_json(const Value& v);
/// Integers that fit 32 bits become Int, other numbers Number.
Value from_json(const nlohmann::json& j);

}  // namespace rt

#pragma once
// JSON read from a file a person wrote: a syntax error says where (line and column).

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace rt {

/// The JSON in `text`, or nullopt with `error` set to "line L, column C: what is wrong".
std::optional<nlohmann::json> parse_json_text(const std::string& text, std::string& error);

}  // namespace rt

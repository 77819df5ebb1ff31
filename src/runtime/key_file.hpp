#pragma once
// A secret key kept in a file of its own, made at random the first time it is asked for.

#include <filesystem>
#include <string>

namespace rt {

/// The key kept in `file`, created at random (64 hexadecimal digits, readable by the owner
/// only) when missing. Throws std::runtime_error when it can be neither read nor created.
std::string load_or_create_key(const std::filesystem::path& file);

}  // namespace rt

#pragma once
// Where an installed program finds its data: beside itself, in ../share/orvanta. A program run
// from the build tree has none there and uses the folder the build names.

#include <filesystem>
#include <string>

namespace rt {

/// `<dir of this executable>/../share/orvanta/<relative>` when it exists, else `build_path`.
std::string installed_or(const std::string& relative, const std::string& build_path);

}  // namespace rt

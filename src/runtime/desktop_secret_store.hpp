#pragma once
// The desktop's secret store (the session's secret service, reached over D-Bus), for the
// remembered password where the desktop has one.

#include <filesystem>
#include <memory>

#include "runtime/storage.hpp"

namespace rt {

/// The desktop's secret store, its items told apart by `data_dir` (so that two data folders
/// never share a password), or nullptr when no secret service answers on this session (no
/// session bus, none running): the caller then keeps its file.
std::unique_ptr<SecretStore> desktop_secret_store(const std::filesystem::path& data_dir);

}  // namespace rt

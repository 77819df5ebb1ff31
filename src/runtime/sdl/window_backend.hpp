#pragma once
// A real window: the stage stretched to fill it, or kept in shape with bars (the player's
// choice), time following the wall clock.

#include <filesystem>
#include <string>

#include "runtime/runtime.hpp"
#include "runtime/script_driver.hpp"

namespace rt {

struct WindowOptions {
    std::string title = "Orvanta";
    /// Where the player's choices made in the window (fullscreen, scale, sound, the window's
    /// place) are remembered; empty: they hold for this run only.
    std::filesystem::path settingsFile;
};

/// Runs until the app quits or the window closes. The window opens where the settings
/// remember it; F11 switches fullscreen, F10 the scale, M mutes, - and + step the volume. A script, when given, is played in real
/// time, and the window closes when it ends. Gives the exit code (non-zero when the window could not open or the script
/// failed).
int run_window(Runtime& rt, const WindowOptions& options, ScriptDriver* script);

}  // namespace rt

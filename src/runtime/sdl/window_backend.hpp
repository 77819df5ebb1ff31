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
};

/// Runs until the app quits or the window closes. The window opens where the settings
/// remember it; F11 switches fullscreen, F10 the scale, M mutes, - and + step the volume
/// (Runtime::choose; the window's place when it closes is remembered where the choices are).
/// A script, when given, is played in real time, and the window closes when it ends; it may
/// check the window itself ("window fullscreen|windowed|letterbox|exact"). Gives the exit
/// code (non-zero when the window could not open or the script failed).
int run_window(Runtime& rt, const WindowOptions& options, ScriptDriver* script);

}  // namespace rt

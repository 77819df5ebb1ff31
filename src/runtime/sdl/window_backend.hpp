#pragma once
// A real window: the stage stretched to fill it exactly, time following the wall clock.

#include <string>

#include "runtime/runtime.hpp"
#include "runtime/script_driver.hpp"

namespace rt {

struct WindowOptions {
    std::string title = "Orvanta";
    int width = 800, height = 480;
};

/// Runs until the app quits or the window closes. A script, when given, is played in real
/// time, and the window closes when it ends. Gives the exit code (non-zero when the window could not open or the script
/// failed).
int run_window(Runtime& rt, const WindowOptions& options, ScriptDriver* script);

}  // namespace rt

#pragma once
// Puts the app on a runtime: settings, platform stand-ins, art, the root clip and its frames.

#include <memory>
#include <optional>
#include <string>

#include "runtime/clip.hpp"
#include "runtime/runtime.hpp"

/// Loads the art, places the root clip on the stage and enters its first frame.
/// Gives an error text when the art cannot be loaded. Settings must already be final.
std::optional<std::string> install_app(rt::Runtime& rt);

/// The platform stand-ins for the ad and push services (installed by install_app when the
/// runtime has none yet, so tests can put their own first).
void provide_default_sdks(rt::Runtime& rt);

/// Opens a solitaire table straight away ("solitaire1" or "solitaire3"), dealt and ready to
/// play, over the sign-in screen. Gives an error text for an unknown table.
std::optional<std::string> open_table(rt::Runtime& rt, const std::string& which);

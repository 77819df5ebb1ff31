#pragma once
// The player's desktop choices: sound (on or off, volume), fullscreen, how the stage fills the
// window, and where the window was. They are settings like any other, changed by keys while
// playing and then remembered in the settings file.

#include <optional>
#include <string>
#include <vector>

#include "runtime/settings.hpp"
#include "runtime/sound.hpp"

namespace rt {

void define_desktop_settings(Settings& s);

/// Gives the sound the volume and mute the settings hold.
void apply_sound_settings(const Settings& s, Sound& sound);

/// What the desktop keys change.
enum class DesktopChoice { ToggleMute, VolumeDown, VolumeUp, ToggleFullscreen, ToggleLetterbox };

/// The keys that make those choices, however a backend or a script names them: F11, F10, M,
/// minus and plus, and the keyboard's own mute and volume keys.
enum class DesktopKey { F11, F10, M, Minus, Plus, MuteKey, VolumeDownKey, VolumeUpKey };

/// What a key chooses. The letter and the signs belong to a focused text field (`typing`):
/// they choose nothing then.
std::optional<DesktopChoice> desktop_choice(DesktopKey key, bool typing);

/// Makes the choice in the settings (and the sound, for the sound's choices); gives the keys
/// that changed, to be remembered.
std::vector<std::string> make_desktop_choice(Settings& s, Sound& sound, DesktopChoice choice);

bool letterboxed(const Settings& s);
bool fullscreen(const Settings& s);

/// The window's remembered place: position when one is kept (else centred) and size.
struct WindowGeometry {
    std::optional<int> x, y;
    int width = 800, height = 480;
};
WindowGeometry remembered_geometry(const Settings& s);
/// Keeps the window's place in the settings; gives the keys to remember.
std::vector<std::string> keep_geometry(Settings& s, const WindowGeometry& g);

}  // namespace rt

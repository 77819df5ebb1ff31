#include "runtime/desktop_settings.hpp"

#include <algorithm>
#include <charconv>

namespace rt {

namespace {
constexpr int kVolumeStep = 10;
// A window remembered smaller than this was most likely squashed by accident.
constexpr int kMinWidth = 320, kMinHeight = 192;

std::optional<int> whole(const std::string& text) {
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return n;
}

bool on(const Settings& s, const std::string& key, const std::string& yes) {
    return s.get(key) == yes;
}
}  // namespace

void define_desktop_settings(Settings& s) {
    s.define("sound", "on", "on: the game's sounds are heard; off: muted (the M key switches)");
    s.define("sound_volume", "80", "loudness of the game's sounds in percent, 0 to 100 (the - and + keys step it)");
    s.define("fullscreen", "off", "on: the window fills the screen (F11 switches)");
    s.define("window_scale", "exact",
             "exact: the stage is stretched to fill the window; letterbox: it keeps its shape, with bars in "
             "the table colour around it (F10 switches)");
    s.define("window_x", "", "the window's remembered left edge (empty: centred)");
    s.define("window_y", "", "the window's remembered top edge (empty: centred)");
    s.define("window_width", "800", "the window's remembered width");
    s.define("window_height", "480", "the window's remembered height");
}

void apply_sound_settings(const Settings& s, Sound& sound) {
    sound.setMuted(on(s, "sound", "off"));
    sound.setVolume(whole(s.get("sound_volume")).value_or(80));
}

std::optional<DesktopChoice> desktop_choice(DesktopKey key, bool typing) {
    switch (key) {
        case DesktopKey::F11:
            return DesktopChoice::ToggleFullscreen;
        case DesktopKey::F10:
            return DesktopChoice::ToggleLetterbox;
        case DesktopKey::MuteKey:
            return DesktopChoice::ToggleMute;
        case DesktopKey::VolumeDownKey:
            return DesktopChoice::VolumeDown;
        case DesktopKey::VolumeUpKey:
            return DesktopChoice::VolumeUp;
        case DesktopKey::M:
            return typing ? std::nullopt : std::optional(DesktopChoice::ToggleMute);
        case DesktopKey::Minus:
            return typing ? std::nullopt : std::optional(DesktopChoice::VolumeDown);
        case DesktopKey::Plus:
            return typing ? std::nullopt : std::optional(DesktopChoice::VolumeUp);
    }
    return std::nullopt;
}

std::vector<std::string> make_desktop_choice(Settings& s, Sound& sound, DesktopChoice choice) {
    switch (choice) {
        case DesktopChoice::ToggleMute:
            s.set("sound", on(s, "sound", "off") ? "on" : "off");
            apply_sound_settings(s, sound);
            return {"sound"};
        case DesktopChoice::VolumeDown:
        case DesktopChoice::VolumeUp: {
            int step = choice == DesktopChoice::VolumeUp ? kVolumeStep : -kVolumeStep;
            // Stepping to a round figure, so that a hand-set 75 goes to 80 or 70.
            int now = sound.volume();
            int next = step > 0 ? (now / kVolumeStep + 1) * kVolumeStep : ((now + kVolumeStep - 1) / kVolumeStep - 1) * kVolumeStep;
            s.set("sound_volume", std::to_string(std::clamp(next, 0, 100)));
            // Turning the volume up is asking to hear it.
            if (step > 0) s.set("sound", "on");
            apply_sound_settings(s, sound);
            return step > 0 ? std::vector<std::string>{"sound_volume", "sound"} : std::vector<std::string>{"sound_volume"};
        }
        case DesktopChoice::ToggleFullscreen:
            s.set("fullscreen", fullscreen(s) ? "off" : "on");
            return {"fullscreen"};
        case DesktopChoice::ToggleLetterbox:
            s.set("window_scale", letterboxed(s) ? "exact" : "letterbox");
            return {"window_scale"};
    }
    return {};
}

bool letterboxed(const Settings& s) {
    return on(s, "window_scale", "letterbox");
}

bool fullscreen(const Settings& s) {
    return on(s, "fullscreen", "on");
}

WindowGeometry remembered_geometry(const Settings& s) {
    WindowGeometry g;
    g.x = whole(s.get("window_x"));
    g.y = whole(s.get("window_y"));
    if (!g.x || !g.y) g.x = g.y = std::nullopt;  // half a position is no position
    g.width = std::max(kMinWidth, whole(s.get("window_width")).value_or(800));
    g.height = std::max(kMinHeight, whole(s.get("window_height")).value_or(480));
    return g;
}

std::vector<std::string> keep_geometry(Settings& s, const WindowGeometry& g) {
    s.set("window_x", g.x ? std::to_string(*g.x) : "");
    s.set("window_y", g.y ? std::to_string(*g.y) : "");
    s.set("window_width", std::to_string(g.width));
    s.set("window_height", std::to_string(g.height));
    return {"window_x", "window_y", "window_width", "window_height"};
}

}  // namespace rt

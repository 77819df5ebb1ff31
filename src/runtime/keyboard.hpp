#pragma once
// What a pressed key does: a focused input field takes the editing keys, the rest are the
// device keys (Back, Menu, Home).

namespace rt {

class Runtime;

/// Keys as the backends pass them on.
enum class KeyPress {
    Escape,      ///< the keyboard's Escape or the device's Back key: Back
    Backspace,   ///< deletes in a focused field, else Back
    Home,        ///< the keyboard's Home: to the start of a focused field, else the device's Home
    End,         ///< to the end of a focused field
    Left,        ///< the caret one character back
    Right,       ///< the caret one character on
    Tab,         ///< focus to the next input field on the screen
    Enter,       ///< submits the focused field's form
    Menu,        ///< the device's Menu key
    DeviceHome,  ///< the device's own Home key: always leaves
    Other
};

void press_key(Runtime& rt, KeyPress key);

}  // namespace rt

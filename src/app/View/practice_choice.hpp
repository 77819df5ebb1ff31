#pragma once
// The lobby's practice switch, kept between runs in a local record of its own: the setting
// `solitaire_practice` starts each run as the player last left it.

namespace rt {
class Runtime;
}

namespace practice_choice {

/// Puts the choice the player last made, when there is one, into the setting.
void restore(rt::Runtime& rt);
/// Turns the setting over and keeps the new choice.
void toggle(rt::Runtime& rt);

}  // namespace practice_choice

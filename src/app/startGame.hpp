#pragma once
// Leaves the sign-in screen for the lobby after a successful sign-in or registration.

namespace startGame {
/// Shows the lobby frame, builds the lobby and greets the player (once per run).
void init();
}  // namespace startGame

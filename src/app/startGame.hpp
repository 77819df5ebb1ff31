#pragma once
// Leaves the sign-in screen for the lobby after a successful sign-in or registration.

#include <functional>

namespace startGame {
void init();
/// The lobby builder, set by the lobby once it exists.
void setLobbyBuilder(std::function<void()> build);
} // namespace startGame

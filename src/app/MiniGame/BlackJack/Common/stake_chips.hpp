#pragma once
// The stake as chips on the felt in front of the player's cards: a stack per denomination,
// largest first, so a doubled or split stake visibly grows.

#include <string>
#include <vector>

#include "runtime/element.hpp"

namespace blackjack {

/// The chips that make up `stake`, largest first (1000, 500, 200, 100; a rest below 100 as
/// one chip of 100, which no stake of the table has).
std::vector<int> stake_chips(int stake);

/// Shows `stake` as chip stacks beside the chair's cards ("stake_chips"); none for 0.
void show_stake(rt::Element& chair, int stake);

}  // namespace blackjack

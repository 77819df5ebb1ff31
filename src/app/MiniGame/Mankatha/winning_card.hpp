#pragma once
// The card that ends an Andar Bahar round: it glows, and a burst of stars marks a round the
// player won.

#include "runtime/element.hpp"

namespace mankatha {

/// Marks `card` as the round's winning card; `won` when the player's stake on the winning
/// side was more than nothing. The glow goes with the round's cards (Globe's cardArray).
void show_winning_card(rt::Element& card, bool won);

}  // namespace mankatha

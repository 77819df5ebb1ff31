#pragma once
// The redraw after a split: hand A large in card_mc, hand B small in splitCards_mc.

#include "MiniGame/BlackJack/Common/CardBase.hpp"

namespace blackjack {

class CardSplitter {
public:
    /// Whether the hand was split (otherwise nothing changes).
    bool init();

private:
    CardBase cards_;
};

}  // namespace blackjack

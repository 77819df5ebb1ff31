#pragma once
// The redraw after a split: hand A large in card_mc, hand B small in splitCards_mc.

#include "MiniGame/BlackJack/Common/CardBase.hpp"

namespace blackjack {

class CardSplitter {
public:
    void init();

private:
    CardBase cards_;
};

}  // namespace blackjack

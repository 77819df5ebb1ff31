#pragma once
// Draws blackjack cards by their art names into the table's holders, left to right, 30 apart.

#include <string>
#include <vector>

namespace blackjack {

class CardBase {
public:
    /// "user": the player's card_mc at full size; "delear": banker_mc at 0.6; else nothing.
    void attach_cards(const std::vector<std::string>& cardArray, const std::string& type);
    /// The player's splitCards_mc at half size.
    void split_attach(const std::vector<std::string>& cardArray);
};

/// Removes every card from a holder.
void empty_holder(const std::string& which);

/// Clears the table for the next hand: every holder emptied and forgotten (its next cards are
/// all dealt anew), the glows of the last result gone.
void clear_hands();

}  // namespace blackjack

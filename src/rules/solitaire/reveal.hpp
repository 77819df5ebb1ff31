#pragma once
// What the web host tells the app of a round whose deal it keeps: the cards that lie face-up,
// each by the slot the deal gave it, the star's slot and the bonus game's cards once drawn.
// The cards travel as text, four characters a card: the slot in two digits, the rank
// ("A23456789TJQK") and the suit ("dchs": diamonds, clubs, hearts, spades).

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rules/solitaire/card.hpp"

namespace solitaire {

/// The bonus game's pick: whether it won, and the rank it turned up (0 while not known).
struct BonusPick {
    bool won = false;
    int openCard = 0;
    bool operator==(const BonusPick&) const = default;
};

struct Reveal {
    std::vector<std::pair<int, Card>> cards;  ///< (slot, card)
    int star = -1;                            ///< the star's slot, or -1
    int bonusBase = 0;                        ///< the bonus game's shown rank, 0 before it opened
    std::optional<BonusPick> pick;
};

/// The cards of `r` as text.
std::string cards_text(const Reveal& r);
/// Reads `text` into `r.cards`; false (and `r` untouched) when it is not such text.
bool parse_cards(const std::string& text, Reveal& r);

}  // namespace solitaire

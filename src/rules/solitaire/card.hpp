#pragma once
// A card of the solitaire table and the thirteen lists it can lie in.

#include <string>

namespace solitaire {

struct Card {
    int suit = 0;  ///< 1 diamonds, 2 clubs, 3 hearts, 4 spades
    int rank = 0;  ///< 1 ace .. 13 king
    bool faceUp = false;
    bool star = false;
    /// Where the deal put it (0..27 the piles' running index, 28..51 the stock): it follows
    /// the card wherever it goes, so a card the web host tells of later can be found.
    int slot = -1;

    /// False for a card whose suit and rank the app has not been told yet (suit and rank 0).
    bool known() const { return rank != 0; }

    /// The art name "card_<suit>_<rank>".
    std::string type() const { return "card_" + std::to_string(suit) + "_" + std::to_string(rank); }
    /// Suits 1 and 3 are red, 2 and 4 black.
    bool oppositeColour(const Card& o) const {
        int d = suit > o.suit ? suit - o.suit : o.suit - suit;
        return d == 1 || d == 3;
    }
    bool sameCard(const Card& o) const { return suit == o.suit && rank == o.rank; }
};

/// The lists by number: piles 0..6, foundations 7..10, the stock 11, the waste 12.
enum ListId : int {
    kPile1 = 0,
    kFoundation1 = 7,
    kStock = 11,
    kWaste = 12,
    kListCount = 13,
};
inline int pile(int p) {
    return kPile1 + p - 1;
}  ///< p 1..7
inline int foundation(int f) {
    return kFoundation1 + f - 1;
}  ///< f 1..4
inline bool is_pile(int id) {
    return id >= kPile1 && id < kFoundation1;
}
inline bool is_foundation(int id) {
    return id >= kFoundation1 && id < kStock;
}

/// "piles1Arr" .. "piles7Arr", "complete1Arr" .. "complete4Arr", "deckClosedArr", "deckOpenedArr".
const std::string& list_name(int id);
/// The list of that name, or -1.
int list_by_name(const std::string& name);
/// "piles", "completeBase", "closedDeck" or "openDeck".
const std::string& kind_name(int id);

}  // namespace solitaire

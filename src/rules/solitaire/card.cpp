#include "rules/solitaire/card.hpp"

#include <array>

namespace solitaire {

const std::string& list_name(int id) {
    static const std::array<std::string, kListCount> names = {
        "piles1Arr",    "piles2Arr",    "piles3Arr",    "piles4Arr",    "piles5Arr",     "piles6Arr",    "piles7Arr",
        "complete1Arr", "complete2Arr", "complete3Arr", "complete4Arr", "deckClosedArr", "deckOpenedArr"};
    static const std::string none;
    return id >= 0 && id < kListCount ? names[static_cast<std::size_t>(id)] : none;
}

int list_by_name(const std::string& name) {
    for (int id = 0; id < kListCount; ++id)
        if (list_name(id) == name) return id;
    return -1;
}

const std::string& kind_name(int id) {
    static const std::string piles = "piles", found = "completeBase", closed = "closedDeck", open = "openDeck",
                             none;
    if (is_pile(id)) return piles;
    if (is_foundation(id)) return found;
    if (id == kStock) return closed;
    if (id == kWaste) return open;
    return none;
}

}  // namespace solitaire

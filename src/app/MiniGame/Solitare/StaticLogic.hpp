#pragma once
// The kinds of the thirteen card lists of the solitaire table.

#include <string>

class StaticLogic {
public:
    static StaticLogic& base();
    /// "piles", "completeBase", "closedDeck" or "openDeck" for a list name; "" for any other.
    std::string getSortCardType(const std::string& list_name) const;

private:
    StaticLogic() = default;
};

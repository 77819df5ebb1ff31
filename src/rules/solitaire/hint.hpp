#pragma once
// The hint for an idle player: the next card to move, or the stock to tap.

#include <cstddef>

#include "rules/solitaire/table.hpp"

namespace solitaire {

struct Hint {
    enum class Kind { None, Card, Stock, Recycle } kind = Kind::None;
    int list = -1;          ///< Card: the list it lies in
    std::size_t index = 0;  ///< Card: its place in that list
};

/// Whether some foundation would take this card next (the aces of suits with no foundation,
/// and one above each foundation's top card).
bool is_needed(const Table& t, const Card& c);

/// Needed cards in the tableau (or the card just above a covered one), needed top cards,
/// whole face-up runs, the waste's top card, then the stock, then recycling.
Hint find_hint(const Table& t);

}  // namespace solitaire

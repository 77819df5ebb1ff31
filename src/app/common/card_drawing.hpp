#pragma once
// The drawing of card fronts and the back in the card's own units (centred on 0, 0), through
// any painter: the index corners, the pip layouts, the court figures and the back's lattice.

#include "runtime/painter.hpp"

namespace card_art {

/// Where the pips of ranks 2-10 sit: x in -1..1 (columns), y in 0..1 (top to bottom).
/// Pips below the middle are drawn upside down, as on a printed card.
std::vector<rt::Point> pip_layout(int rank);

/// Colours move by the tint and fade by `alpha`, as a shape's would.
struct Ink {
    double alpha = 1;
    rt::Tint tint;
    rt::Color operator()(rt::Color c) const;
};

void draw_front(rt::Painter& p, const rt::Matrix& m, const Ink& ink, int suit, int rank);
void draw_back(rt::Painter& p, const rt::Matrix& m, const Ink& ink);

}  // namespace card_art

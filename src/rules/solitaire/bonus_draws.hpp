#pragma once
// The bonus game's draws: the shown card, the outcome of the pick and the card it turns up.

namespace solitaire::bonus {

/// The shown card's rank, 5..10 (5 and 10 half as often as the others).
int base_card(double r);
/// Whether the pick wins: one time in two.
bool pick_won(double r);
/// The rank the pick turns up: above `base` up to 13 when won, 2 to one below `base` when lost.
int open_card(int base, bool won, double r);

}  // namespace solitaire::bonus

#include "rules/solitaire/bonus_draws.hpp"

#include "rules/solitaire/round_random.hpp"

namespace solitaire::bonus {

int base_card(double r) {
    return static_cast<int>(round_half_up(r * 5 + 5));
}

bool pick_won(double r) {
    return round_half_up(r + 1) == 1;
}

int open_card(int base, bool won, double r) {
    if (won) return static_cast<int>(round_half_up(r * (12 - base) + base + 1));
    return static_cast<int>(round_half_up(r * (base - 3) + 2));
}

}  // namespace solitaire::bonus

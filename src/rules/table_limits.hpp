#pragma once
// The stakes each table offers, in one place: the app builds its steppers from them and the
// servers refuse whatever lies outside them, so what a player can ask is what a host takes.

#include <cstdint>

namespace rules {

/// A stake range with its step: a valid stake lies in [min, max] and is a whole number of steps.
struct StakeLimits {
    std::int64_t min;
    std::int64_t max;
    std::int64_t step;

    constexpr bool allows(std::int64_t stake) const {
        return stake >= min && stake <= max && stake % step == 0;
    }
};

/// Solitaire: the bet panel's −, +, MIN and MAX (− and + move the bet by ten).
inline constexpr StakeLimits kSolitaireBet{100, 1'000, 10};

/// Andar Bahar: each side's stake, when that side is staked at all (an unstaked side is 0);
/// a hold on + or − moves by one step, MAX puts the most on a side.
inline constexpr StakeLimits kAndarBaharSide{100, 20'000, 100};

/// Blackjack: the stake panel opens at 100 and its chips move it in hundreds; the ceiling is
/// the most one bet may be at the web host, so no table deals a stake no host would book.
inline constexpr StakeLimits kBlackjackBet{100, 100'000'000, 100};

}  // namespace rules

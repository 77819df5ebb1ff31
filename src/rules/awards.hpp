#pragma once
// The experience a settled round awards, for the app to show and the web host to grant.

#include <cstdint>

#include "rules/table_limits.hpp"

namespace rules {

/// A won hand (a completed deal, a stake returned) and a lost one (an incomplete deal, a lost
/// stake). Andar Bahar earns both when one staked side won and the other lost.
inline constexpr std::int64_t kWinXp = 30;
inline constexpr std::int64_t kLossXp = 10;

/// Andar Bahar: 30 when the winning side was staked, plus 10 when the losing side was; a side
/// counts only with a stake the table takes. A round hedged in full (the same stake on both
/// sides, so nothing is at risk) earns the least award, 10, not one for each side.
inline constexpr std::int64_t andar_bahar_award(std::int64_t won_stake, std::int64_t lost_stake) {
    bool won = kAndarBaharSide.allows(won_stake), lost = kAndarBaharSide.allows(lost_stake);
    if (won && lost && won_stake == lost_stake) return kLossXp;
    return (won ? kWinXp : 0) + (lost ? kLossXp : 0);
}

}  // namespace rules

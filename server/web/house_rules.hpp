#pragma once
// The house rules of the game server: starting balance, levels, daily bonus, the house
// limits. The games' own rules (what a round pays and awards) are the rules library's.

#include <array>
#include <cstddef>
#include <cstdint>

#include "rules/awards.hpp"
#include "rules/payouts.hpp"

namespace web::house {

inline constexpr std::int64_t kStartingCoins = 5000;
/// The house maximum of a balance (a credit beyond it is refused).
inline constexpr std::int64_t kMaxBalance = 1'000'000'000'000;
/// Live sessions one player may hold; a sign-in beyond it ends the oldest.
inline constexpr std::int64_t kMaxSessionsPerPlayer = 10;
/// Granted once, at the first e-mail sign-in after registering.
inline constexpr std::int64_t kWelcomePromoCoins = 1000;
/// The most experience one finished game can award (Andar Bahar with both sides staked).
inline constexpr std::int64_t kMaxAward = 40;

/// Total experience at which `level` moves up to the next: 100, 300, 600, 1000, ...
inline std::int64_t xp_for_next_level(std::int64_t level) {
    return 100 * level * (level + 1) / 2;
}
/// Gold granted on reaching `level`.
inline std::int64_t gold_for_level(std::int64_t level) {
    return 5 * level;
}

/// Coins of the seven days of the daily-bonus cycle.
inline constexpr std::array<std::int64_t, 7> kDailyBonus = {500, 750, 1000, 1500, 2000, 3000, 5000};

struct DailyBonus {
    int day;              ///< 1..7: the day to collect now; 0: collected today
    std::int64_t amount;  ///< coins of that day (of tomorrow's day when 0)
    int hours, minutes;   ///< until the next bonus (next midnight, UTC)
};
/// `today` and `last` are days since the epoch (UTC); `last` < 0 when never collected.
/// Collecting on consecutive days walks the cycle; a missed day starts it again at day 1.
DailyBonus daily_bonus(std::int64_t today, std::int64_t last, int streak, std::int64_t seconds_into_day);

/// The longest move log a result report may carry.
inline constexpr std::size_t kMaxSolitaireLog = 64 * 1024;

}  // namespace web::house

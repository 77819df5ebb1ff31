#pragma once
// The house rules of the game server: starting balance, levels, daily bonus, payouts.

#include <array>
#include <cstddef>
#include <cstdint>

#include "rules/awards.hpp"
#include "rules/payouts.hpp"

namespace web::rules {

inline constexpr std::int64_t kStartingCoins = 5000;
/// The house maximum of a balance (a credit beyond it is refused) and of one bet or stake.
inline constexpr std::int64_t kMaxBalance = 1'000'000'000'000;
inline constexpr std::int64_t kMaxBet = 100'000'000;
/// Foundation reports one solitaire round may make: one a card.
inline constexpr std::int64_t kMaxPileReports = 52;
/// Live sessions one player may hold; a sign-in beyond it ends the oldest.
inline constexpr std::int64_t kMaxSessionsPerPlayer = 10;
/// Granted once, at the first e-mail sign-in after registering.
inline constexpr std::int64_t kWelcomePromoCoins = 1000;
/// The most experience one finished game can award (Andar Bahar with both sides staked).
inline constexpr std::int64_t kMaxAward = 40;
/// Experience a settled round earns (the rules library's awards, shared with the app).
inline constexpr std::int64_t kWinXp = ::rules::kWinXp;
inline constexpr std::int64_t kLossXp = ::rules::kLossXp;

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

struct SolitaireResult {
    std::int64_t winning, time_bonus, bonus;
    std::int64_t total() const { return winning + time_bonus + bonus; }
};
/// A completed deal pays back twice the bet, a tenth of the bet for each whole minute left
/// (at most ten), and the bet again when the star-card bonus game was won, unless `payouts`
/// say otherwise. An incomplete deal pays nothing.
SolitaireResult solitaire_result(std::int64_t bet, bool complete, std::int64_t minutes_left, int bonus_status,
                                 const ::rules::SolitairePayouts& payouts = {});

/// The longest move log a result report may carry.
inline constexpr std::size_t kMaxSolitaireLog = 64 * 1024;

/// The shortest time in which a replayed round can be played: the deal's two seconds, half
/// a second for each stock tap (the table takes no taps meanwhile), and the wait before the
/// game over (one second, four after an auto-complete).
std::int64_t solitaire_min_seconds(int stock_taps, bool auto_completed);

/// Blackjack: the most a hand can return for its base stake (split, both hands doubled).
inline constexpr std::int64_t kBlackjackMaxReturn = 8;

}  // namespace web::rules

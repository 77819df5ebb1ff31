#include "rules.hpp"

#include <algorithm>

namespace web::rules {

DailyBonus daily_bonus(std::int64_t today, std::int64_t last, int streak, std::int64_t seconds_into_day) {
    std::int64_t left = 86400 - std::clamp<std::int64_t>(seconds_into_day, 0, 86399);
    int hours = static_cast<int>(left / 3600), minutes = static_cast<int>((left % 3600) / 60);
    int next_day = (last >= 0 && last == today - 1) ? (streak % 7) + 1 : 1;
    if (last == today) {
        int tomorrow = (streak % 7) + 1;
        return {0, kDailyBonus[static_cast<std::size_t>(tomorrow - 1)], hours, minutes};
    }
    return {next_day, kDailyBonus[static_cast<std::size_t>(next_day - 1)], hours, minutes};
}

SolitaireResult solitaire_result(std::int64_t bet, bool complete, std::int64_t minutes_left, int bonus_status,
                                 const ::rules::SolitairePayouts& payouts) {
    if (!complete || bet <= 0) return {0, 0, 0};
    std::int64_t minutes = std::clamp<std::int64_t>(minutes_left, 0, 10);
    return {payouts.win.of(bet), payouts.minute.of(bet * minutes), bonus_status == 1 ? payouts.bonus.of(bet) : 0};
}

std::int64_t solitaire_min_seconds(int stock_taps, bool auto_completed) {
    return 2 + stock_taps / 2 + (auto_completed ? 4 : 1);
}

}  // namespace web::rules

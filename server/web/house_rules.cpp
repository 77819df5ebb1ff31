#include "house_rules.hpp"

#include <algorithm>

namespace web::house {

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

}  // namespace web::house

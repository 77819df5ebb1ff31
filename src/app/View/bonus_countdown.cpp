/*
 * Carries a spent second into the minutes and then the hours, so 2:1:1 becomes 1:59:60 and 1:1:1
 * becomes 23:59:60.
 */
#include "View/bonus_countdown.hpp"

#include "runtime/value.hpp"

void BonusCountdown::tick() {
    sec -= 1;
    if (sec <= 0) {
        min -= 1;
        sec = 60;
    }
    if (min <= 0) {
        min = 59;
        hour -= 1;
    }
    if (hour <= 0) hour = 23;
}

std::string BonusCountdown::text() const {
    return rt::number_text(hour) + ":" + rt::number_text(min) + ":" + rt::number_text(sec);
}

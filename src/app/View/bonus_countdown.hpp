#pragma once
// The lobby's count to the next daily bonus: hours, minutes and seconds that wrap around
// for ever (seconds 60..1, minutes 59..1, hours 23..1) and trigger nothing at zero.

#include <string>

struct BonusCountdown {
    double hour = 0, min = 0, sec = 60;

    /// One second on; each test sees the values the one before it left.
    void tick();
    /// "h:m:s", plain decimal, no leading zeros.
    std::string text() const;
};

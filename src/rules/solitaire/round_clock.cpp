#include "rules/solitaire/round_clock.hpp"

namespace solitaire {

std::string secTomin(int t) {
    if (t < 0) t = 0;
    auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return two(t / 60) + ":" + two(t % 60);
}

int seconds_left(long long elapsed, bool bonusPaused) {
    long long left = kRoundSeconds + (bonusPaused ? kBonusPauseSeconds : 0) - elapsed;
    return static_cast<int>(left < 0 ? 0 : left > kRoundSeconds ? kRoundSeconds : left);
}

int minutes_left(int t) {
    if (t < 0) t = 0;
    return t / 60 + (t % 60 >= 30 ? 1 : 0);
}

}  // namespace solitaire

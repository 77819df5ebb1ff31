#pragma once
// The round clock's figures: the time shown and the minutes left that the reports carry.

#include <string>

namespace solitaire {

inline constexpr int kRoundSeconds = 600;
/// The longest a bonus game keeps the clock standing: its countdown.
inline constexpr int kBonusPauseSeconds = 30;

/// Seconds left of a round `elapsed` seconds after its start by the host's clock, with the
/// one pause a round can have when its star card was laid bare (0 to kRoundSeconds).
int seconds_left(long long elapsed, bool bonusPaused);

/// "mm:ss", each part at least two digits.
std::string secTomin(int seconds);
/// The time left in whole minutes, halves up (4:30 gives 5, 4:29 gives 4).
int minutes_left(int seconds);

}  // namespace solitaire

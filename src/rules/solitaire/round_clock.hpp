#pragma once
// The round clock's figures: the time shown and the minutes left that the reports carry.

#include <string>

namespace solitaire {

inline constexpr int kRoundSeconds = 600;

/// "mm:ss", each part at least two digits.
std::string secTomin(int seconds);
/// The time left in whole minutes, halves up (4:30 gives 5, 4:29 gives 4).
int minutes_left(int seconds);

}  // namespace solitaire

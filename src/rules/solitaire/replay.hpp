#pragma once
// A replayed round summed up, for checks that need its figures only (Round::replay gives the
// round itself).

#include <cstdint>
#include <string>

namespace solitaire {

struct ReplayResult {
    bool valid = false;  ///< every move was legal
    std::string error;   ///< why not, when not
    bool complete = false;  ///< every foundation ends full
    bool bonusWon = false;  ///< the bonus status at the end is a won pick
    int bonusGames = 0;     ///< bonus games opened: 0 or 1, the star opens one only the first time
    int stockTaps = 0;      ///< draws and recycles (each locks the table for half a second)
    bool autoCompleted = false;
};

/// `drawCount` 1 or 3. A log longer than `maxTokens` is refused.
ReplayResult replay_round(std::uint64_t seed, int drawCount, const std::string& log, std::size_t maxTokens = 20000);

}  // namespace solitaire

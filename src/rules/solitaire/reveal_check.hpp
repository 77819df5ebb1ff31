#pragma once
// The web host's check of a round it dealt but did not show: each move may use only cards it
// had told the app of by then. It told of every face-up card each time it was asked, after
// some number of the log's tokens (the points); a card turned up later was not yet told.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/solitaire/move_log.hpp"

namespace solitaire {

/// The reason the round dealt from `seed` with `tokens` moves a card it was never told of by
/// that move (or auto-completes over one), or "". `points`: after how many tokens each reveal
/// was given. Tokens that do not replay are left to the round's own replay.
std::string unrevealed_use(std::uint64_t seed, int drawCount, const std::vector<Token>& tokens,
                           const std::vector<std::size_t>& points);

/// Whether the log text `log` is `shown` with tokens added after it (or is it).
bool goes_on_from(const std::string& log, const std::string& shown);

/// The points as stored: numbers separated by spaces, nothing else.
std::vector<std::size_t> parse_points(const std::string& text);

}  // namespace solitaire

#pragma once
// The players the solitaire figures are measured for: each plays a round from its seed and
// gives the move log the web host would be sent, and how many taps it took.

#include <cstdint>
#include <string>

namespace house_edge {

/// Taps the hinted card (its best move) or the stock; stops when the hints go round in a circle.
std::string play_by_hint(std::uint64_t seed, int drawCount, int& taps);
/// Searches short lines among the face-up cards (solitaire_search.cpp).
std::string play_by_search(std::uint64_t seed, int drawCount, int& taps);

}  // namespace house_edge

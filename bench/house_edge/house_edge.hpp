#pragma once
// What each game returns to a player for every coin staked, measured on the games' own rules
// code: blackjack by basic strategy, Andar Bahar per side and hedged, solitaire for a player
// who follows the hint and for one who searches the face-up cards.

#include <cstdint>

#include "rules/payouts.hpp"

namespace house_edge {

/// A mean with its 95 % confidence half-width.
struct Estimate {
    double mean = 0, halfWidth = 0;
};

struct BlackjackFigures {
    std::uint64_t hands = 0;
    Estimate returnPerHand;     ///< net result per hand, in base stakes, as the table settles it
    double surrenderShare = 0;  ///< hands surrendered
};
/// `hands` hands on `threads` threads, each with a six-deck shoe of its own.
BlackjackFigures blackjack(std::uint64_t hands, int threads, const rules::BlackjackPayouts& payouts);

struct AndarBaharFigures {
    std::uint64_t rounds = 0;
    Estimate firstSideDealt;  ///< P(the side dealt first, Bahar, wins) over rounds dealt by the game's deal code
};
AndarBaharFigures andar_bahar(std::uint64_t rounds, int threads);

struct SolitaireFigures {
    int rounds = 0;
    double wonShare = 0;
    Estimate returnNoTimeBonus;  ///< paid per coin staked, with no minute left
    Estimate returnPaced;        ///< ... at `secondsPerMove` a move
};
/// Hint: does what the hint shows. Search: searches short lines among the face-up cards.
enum class SolitairePlayer { Hint, Search };
SolitaireFigures solitaire(SolitairePlayer player, int drawCount, int rounds, double secondsPerMove,
                           const rules::SolitairePayouts& payouts);

}  // namespace house_edge

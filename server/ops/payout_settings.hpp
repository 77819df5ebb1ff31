#pragma once
// The payout tables an operator may set, as settings of the servers (and of the house-edge
// benchmark, which reads the same file): each game's payouts, the house's own by default,
// checked before anything starts.

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "rules/payouts.hpp"

namespace ops {

enum PayoutGame : unsigned { kBlackjackPayouts = 1, kAndarBaharPayouts = 2, kSolitairePayouts = 4 };

/// Adds the options of the games in `games` (a mask of PayoutGame): --blackjack-pays,
/// --andar-pays and --bahar-pays, --solitaire-win-pays, --solitaire-minute-pays and
/// --solitaire-bonus-pays, each a ratio "N:D". A value that is no ratio, or a table the
/// rules refuse (a payout that hands the player the game), stops the start with the reason.
void add_payout_settings(CLI::App& cli, rules::Payouts& payouts, unsigned games);

/// The tables allowed but paying a side more than it takes, one line each, for the log.
std::vector<std::string> payout_warnings(const rules::Payouts& payouts, unsigned games);

}  // namespace ops

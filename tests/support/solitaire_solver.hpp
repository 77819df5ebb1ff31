#pragma once
// Finds a way to win a dealt table by taps alone (each tapped card makes its best move), for
// scripts that tap through a real won round, and the move log of a won round for tests.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/solitaire/table.hpp"

namespace solver {

struct Step {
    enum class Kind { Tap, Stock } kind = Kind::Tap;
    int list = -1;
    std::size_t index = 0;
    solitaire::Card card;  ///< the tapped card
    int to = -1;
    int count = 1;
};

/// The taps from `table` to every foundation full (or, with `untilAutoComplete`, to the first
/// table the auto-complete accepts); nullopt when none was found within `maxNodes`.
std::optional<std::vector<Step>> solve(const solitaire::Table& table, bool untilAutoComplete = false,
                                       std::size_t maxNodes = 30000);

/// The move log of a won round dealt from `seed`, as the game writes it (a star card's bonus
/// game gets its pick); "" when no win was found or, with `untilAutoComplete`, when the
/// round is won outright without the offer. Found and written on the model of the rules
/// (support/solitaire_model.hpp), not the game's table: a replay that accepts it agrees with
/// rules other than its own.
std::string won_round_log(std::uint64_t seed, int drawCount, bool untilAutoComplete = false);

}  // namespace solver

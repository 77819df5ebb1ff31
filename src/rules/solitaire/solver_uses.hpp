#pragma once
// What the game asks of the solver: a hint that sees the way ahead, and deals known to be
// winnable for practice tables.

#include <cstdint>

#include "rules/solitaire/hint.hpp"
#include "rules/solitaire/solver.hpp"

namespace solitaire {

/// The next step of a winning line from the table when the solver finds one within
/// `limits`; otherwise the heuristic hint.
Hint solver_hint(const Table& table, const SolverLimits& limits);

/// The hint that plays this step (a Move step names its run's first card).
Hint hint_for(const Table& table, const Token& step);

/// The first seed from `from` on whose deal the solver finds a winning line within `limits`,
/// trying at most `tries` seeds; `from` itself when none is found.
std::uint64_t winnable_seed(std::uint64_t from, int drawCount, const SolverLimits& limits, int tries = 64);

/// The table a round of that seed starts with, as the game deals it.
Table deal_of(std::uint64_t seed, int drawCount);

}  // namespace solitaire

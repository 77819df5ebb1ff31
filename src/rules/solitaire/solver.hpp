#pragma once
// Decides whether a table can still be won, knowing every card (face-down ones and the stock
// included), with exactly the table's draw and recycle rules. A depth-first search over
// positions with a table of positions already seen, bounded in positions and in time.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "rules/solitaire/move_log.hpp"
#include "rules/solitaire/table.hpp"

namespace solitaire {

struct SolverLimits {
    std::size_t maxStates = 1'000'000;
    std::chrono::milliseconds maxTime{1000};
    /// When set and true, the search stops as it next looks at the clock (undecided).
    const std::atomic<bool>* stop = nullptr;
};

struct Verdict {
    enum class Kind { Winnable, NotWinnable, Undecided } kind = Kind::Undecided;
    /// Winnable: draws, recycles and moves (no undo, no auto-complete, no bonus pick) that
    /// take the table to every foundation full.
    std::vector<Token> line;
    std::size_t states = 0;  ///< positions searched
};

class Solver {
public:
    explicit Solver(SolverLimits limits = {});
    /// Reads every card of `table`, face-down ones included.
    Verdict solve(const Table& table) const;

private:
    SolverLimits limits_;
};

/// Plays one step of a line on the table; false when the table's rules refuse it.
bool apply_step(Table& table, const Token& step);
/// The line as a move log ("d 1a w3 ...").
std::string line_text(const std::vector<Token>& line);
/// "winnable", "not winnable" or "undecided" (what the web host stores).
const char* verdict_name(Verdict::Kind kind);

}  // namespace solitaire

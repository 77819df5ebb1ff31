#include "MiniGame/Solitare/SolutionReplay.hpp"

SolutionReplay::SolutionReplay(const solitaire::Table& dealt, const solitaire::SolverLimits& limits)
    : SolutionReplay(dealt, solitaire::Solver(limits).solve(dealt)) {}

SolutionReplay::SolutionReplay(const solitaire::Table& dealt, solitaire::Verdict verdict)
    : dealt_(dealt), table_(dealt), verdict_(std::move(verdict)) {}

std::string SolutionReplay::verdictText(const std::string& deal) const {
    switch (verdict_.kind) {
        case solitaire::Verdict::Kind::Winnable:
            return deal + " could be won: a way in " + std::to_string(steps()) + " moves.";
        case solitaire::Verdict::Kind::NotWinnable:
            return deal + " could not be won by any play.";
        default:
            return deal + ": not found out in time whether it could be won.";
    }
}

std::string SolutionReplay::stepText() const {
    if (step_ == 0) return "The deal (" + std::to_string(steps()) + " moves to win)";
    return "Move " + std::to_string(step_) + " of " + std::to_string(steps());
}

bool SolutionReplay::forward() {
    if (step_ >= steps() || !solitaire::apply_step(table_, verdict_.line[step_])) return false;
    ++step_;
    return true;
}

bool SolutionReplay::back() {
    if (step_ == 0 || !table_.undo()) return false;
    --step_;
    return true;
}

void SolutionReplay::rewind() {
    table_ = dealt_;
    step_ = 0;
}

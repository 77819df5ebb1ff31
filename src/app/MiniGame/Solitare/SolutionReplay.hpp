#pragma once
// A round's deal after the round: whether it could have been won, and the solver's line of
// moves to step through, forward and back, on a copy of the table.

#include <cstddef>
#include <string>

#include "rules/solitaire/solver.hpp"

class SolutionReplay {
public:
    /// Solves the deal at once (within `limits`); the table stands at the deal.
    SolutionReplay(const solitaire::Table& dealt, const solitaire::SolverLimits& limits);
    /// With the verdict worked out already (off the app's thread).
    SolutionReplay(const solitaire::Table& dealt, solitaire::Verdict verdict);

    const solitaire::Verdict& verdict() const { return verdict_; }
    bool hasLine() const { return !verdict_.line.empty(); }
    /// What the result panel says about the deal (`deal` names it).
    std::string verdictText(const std::string& deal = "This deal") const;

    const solitaire::Table& table() const { return table_; }
    std::size_t step() const { return step_; }
    std::size_t steps() const { return verdict_.line.size(); }
    /// "Move 3 of 87" ("The deal" before the first).
    std::string stepText() const;
    /// Plays the next step of the line; false at its end.
    bool forward();
    /// Takes the last step back; false at the deal.
    bool back();
    /// Back to the deal.
    void rewind();

private:
    solitaire::Table dealt_, table_;
    solitaire::Verdict verdict_;
    std::size_t step_ = 0;
};

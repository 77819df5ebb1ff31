#pragma once
// Checks one settled round the web host recorded: the revealed seed against its commitment,
// the deal recomputed from the seeds, the log replayed with the game's own rules, and the
// payout that follows, each next to what the server recorded. `orvanta verify` and the app's
// seeds panel both judge rounds by it.

#include <string>
#include <vector>

#include "runtime/value.hpp"

namespace fair {

struct CheckLine {
    std::string what, recomputed, recorded;
    bool agrees = false;
};

struct RoundCheck {
    enum class Verdict { Verified, Mismatch, NotRevealed, Unreadable };
    Verdict verdict = Verdict::Unreadable;
    std::string game, round;
    /// The deal as recomputed (the solitaire deck from the top, the Andar Bahar joker and cards,
    /// the blackjack cards at their shoe positions).
    std::string deal;
    /// The round's log as recorded: the solitaire moves, the Andar Bahar stakes, the hand's decisions.
    std::string log;
    std::vector<CheckLine> lines;
    /// What is wrong, said plainly ("" when verified).
    std::string problem;
    /// "verified", "MISMATCH: ...", "not revealed yet" or "cannot be read: ...".
    std::string summary() const;
};

/// `record`: one round as the seeds service lists it (game, round, commitment, clientSeed,
/// counter, serverSeed once revealed, log, recorded, and the game's own fields).
RoundCheck check_round(const rt::Record& record);

/// The check as lines of text for a terminal: the verdict, the deal, then each line's
/// recomputed and recorded values side by side.
std::string describe(const RoundCheck& check);

}  // namespace fair

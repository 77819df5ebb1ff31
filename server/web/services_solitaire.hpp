#pragma once
// Solitaire's services: a round's start, its cards told as they come face-up, its foundation
// progress and its result.

#include "game_module.hpp"
#include "rules/solitaire/round.hpp"

namespace web {

class SolitaireServices : public GameModule {
public:
    using GameModule::GameModule;
    std::vector<std::pair<std::string, Service>> services() override;
    const char* kind() const override { return "solitaire"; }

private:
    rt::Record gamePlay(const rt::Record& in, Caller& c);
    rt::Record gamePlayComplete(const rt::Record& in, Caller& c);
    rt::Record pilesUpdate(const rt::Record& in, Caller& c);
    /// The cards a round's log so far has turned face-up (the deal stays here).
    rt::Record reveal(const rt::Record& in, Caller& c);
    /// The round dealt from `seed` replayed with `moves`, refused (no round, `error` says why)
    /// when a move uses a card the reveals never told: `shown` is the last log a reveal was
    /// given for, `points` after how many tokens each was given.
    static solitaire::Replayed replayTold(std::uint64_t seed, int draw, const std::string& moves,
                                          const std::string& shown, const std::string& points);
    /// What a solitaire result report may be paid, after its moves have been replayed.
    rt::Record settleSolitaire(const rt::Record& in, const Player& p, const std::string& round,
                               const solitaire::Replayed& replay);
};

}  // namespace web

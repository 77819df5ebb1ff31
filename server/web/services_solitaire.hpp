#pragma once
// Solitaire's services: a round's start, its foundation progress and its result.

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
    /// What a solitaire result report may be paid, after its moves have been replayed.
    rt::Record settleSolitaire(const rt::Record& in, const Player& p, const std::string& round,
                               const solitaire::Replayed& replay);
};

}  // namespace web

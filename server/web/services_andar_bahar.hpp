#pragma once
// Andar Bahar's services: a game's start and its rounds' joker and win reports.

#include "game_module.hpp"

namespace web {

class AndarBaharServices : public GameModule {
public:
    using GameModule::GameModule;
    std::vector<std::pair<std::string, Service>> services() override;
    const char* kind() const override { return "andar_bahar"; }
    /// Its games drawn from the revealed seed (none has stakes on the table then: the seed
    /// is not revealed meanwhile) play on, their next rounds drawn afresh from the new seed.
    void seedRevealed(std::int64_t player, const std::string& commitment) override;

private:
    rt::Record manpattanGameStart(const rt::Record& in, Caller& c);
    rt::Record manpattanDeal(const rt::Record& in, Caller& c);
    rt::Record andarBaharJoker(const Player& p, const rt::Record& in, const std::string& game);
    rt::Record andarBaharWin(const Player& p, const rt::Record& in, const std::string& game);
    /// Whether the game's settled round is `round`, settled for `win` with the report's joker.
    bool settledAs(const std::string& game, std::int64_t round, std::int64_t win, const rt::Record& in);
};

}  // namespace web

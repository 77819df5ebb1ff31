#pragma once
// Andar Bahar reports as an honest app sends them.

#include <string>

#include "runtime/value.hpp"
#include "support/andar_bahar_model.hpp"

/// The reports an honest app sends for round `round` of an Andar Bahar game with the given
/// stakes: the joker report (no joker: the server deals it) and the win report of the round
/// as the game's seed deals it, by the model of the rules (not the servers' own deal); a test
/// reads the seed from the host's storage, since no answer carries it.
struct AbReports {
    rt::Record joker, win;
    bool baharWon = false;
};
inline AbReports honest_round(const std::string& id, const std::string& seed, int round, int andar, int bahar) {
    model::AndarBaharRound deal = model::deal_andar_bahar(seed, round);
    AbReports r;
    r.baharWon = deal.baharWon;
    r.joker = rt::Record{{"userName", "ann"},
                         {"manpattanGameId", id},
                         {"status", "joker"},
                         {"andarBahar", "Andar-" + std::to_string(andar) + "~Bahar-" + std::to_string(bahar)},
                         {"totalBet", andar + bahar},
                         {"round", round}};
    rt::List a, b;
    for (const auto& code : deal.andar) a.push_back(code);
    for (const auto& code : deal.bahar) b.push_back(code);
    r.win = r.joker;
    r.win.set("status", "win")
        .set("joker", deal.joker)
        .set("winAmount", 2 * (r.baharWon ? bahar : andar))
        .set("loss", std::to_string(r.baharWon ? andar : bahar))
        .set("andarCards", a)
        .set("baharCards", b);
    return r;
}

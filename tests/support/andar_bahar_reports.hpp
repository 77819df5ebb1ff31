#pragma once
// Andar Bahar reports as an honest app sends them.

#include <string>

#include "rules/andar_bahar.hpp"
#include "runtime/value.hpp"

/// The reports an honest app sends for round `round` of an Andar Bahar game with the given
/// stakes: the joker report (no joker: the server deals it) and the win report of the round
/// as the game's seed deals it (a test reads the seed from the host's storage; no answer
/// carries it).
struct AbReports {
    rt::Record joker, win;
    bool baharWon = false;
};
inline AbReports honest_round(const std::string& id, const std::string& seed, int round, int andar, int bahar) {
    namespace ab = rules::andar_bahar;
    ab::Deal deal = ab::play_out(ab::round_deck(seed, round));
    AbReports r;
    r.baharWon = deal.winner() == ab::Side::Bahar;
    r.joker = rt::Record{{"userName", "ann"},
                         {"manpattanGameId", id},
                         {"status", "joker"},
                         {"andarBahar", "Andar-" + std::to_string(andar) + "~Bahar-" + std::to_string(bahar)},
                         {"totalBet", andar + bahar},
                         {"round", round}};
    rt::List a, b;
    for (const auto& code : deal.andarCodes()) a.push_back(code);
    for (const auto& code : deal.baharCodes()) b.push_back(code);
    r.win = r.joker;
    r.win.set("status", "win")
        .set("joker", deal.joker())
        .set("winAmount", 2 * (r.baharWon ? bahar : andar))
        .set("loss", std::to_string(r.baharWon ? andar : bahar))
        .set("andarCards", a)
        .set("baharCards", b);
    return r;
}

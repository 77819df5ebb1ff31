// Solitaire rounds: start, result and foundation progress.
#include "rules.hpp"
#include "service_fields.hpp"
#include "services.hpp"

namespace web {

using namespace fields;
using rt::Record;
using rt::Value;

Record GameServices::gamePlay(const Record& in, Caller& c) {
    std::string game = text(in, "game_id");
    if (game != "solitaire_1_card" && game != "solitaire_3_card") throw Fault("BadRequest", "unknown game_id");
    auto bet = whole(in, "bet_money");
    if (!bet || *bet <= 0) throw Fault("BadRequest", "bet_money must be a positive whole number");
    Record answer;
    db_.transaction([&] {
        Player p = requirePlayer(c, in, "name");
        std::string id = newRoundId("sol-");
        if (!moveCoins(p.id, -*bet, "solitaire bet", id)) {
            answer = message("You Dont Have Enough Coins To Bet");
            return;
        }
        db_.exec("INSERT INTO rounds (id, player_id, game, bet, state, created_at) VALUES (?, ?, ?, ?, 'started', ?)",
                 {id, p.id, game, *bet, now()});
        answer = message(game + " Successfully Started");
        answer.set("roundId", id);
    });
    return answer;
}

Record GameServices::gamePlayComplete(const Record& in, Caller& c) {
    Record answer = message("Round Not Found");
    db_.transaction([&] {
        Player p = requirePlayer(c, in, "name");
        std::string round = text(in, "roundId");
        auto rows = db_.query("SELECT bet, game FROM rounds WHERE id = ? AND player_id = ? AND state = 'started'",
                              {round, p.id});
        if (rows.empty() || rows[0].text(1) != text(in, "game_id")) return;
        bool complete = text(in, "status") == "complete";
        auto result = rules::solitaire_result(rows[0].integer(0), complete, whole(in, "time_finish").value_or(0),
                                              static_cast<int>(whole(in, "bonus_status").value_or(0)));
        if (result.total() > 0) moveCoins(p.id, result.total(), "solitaire result", round);
        allowExperience(p.id, complete ? rules::kWinXp : rules::kLossXp);
        db_.exec("UPDATE rounds SET state = ?, detail = ? WHERE id = ?",
                 {complete ? std::string("complete") : std::string("incomplete"), "moves " + text(in, "moves"), round});
        auto after = findPlayer("id = ?", {p.id});
        answer = message("solitaire_gamePlayComplete");
        answer.set("totalCoins", number(after->coins));
        answer.set("winningCoins", number(result.winning));
        answer.set("timeBonus", number(result.time_bonus));
        answer.set("bonus", number(result.bonus));
    });
    return answer;
}

Record GameServices::pilesUpdate(const Record& in, Caller& c) {
    Record answer = message("Piles Not Updated");
    db_.transaction([&] {
        Player p = requirePlayer(c, in, "name");
        std::string round = text(in, "roundId");
        if (db_.query("SELECT 1 FROM rounds WHERE id = ? AND player_id = ? AND state = 'started'", {round, p.id})
                .empty())
            return;
        std::string f = text(in, "foundation1") + "," + text(in, "foundation2") + "," + text(in, "foundation3") + "," +
                        text(in, "foundation4");
        db_.exec("INSERT INTO piles (round_id, foundations, open_card, moves, time_left, at) VALUES (?, ?, ?, ?, ?, ?)",
                 {round, f, whole(in, "openCard").value_or(0), whole(in, "moves").value_or(0),
                  whole(in, "time").value_or(0), now()});
        answer = message("Piles Successfully Updated");
    });
    return answer;
}

}  // namespace web

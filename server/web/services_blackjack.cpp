// Blackjack bet and result records.
#include "rules.hpp"
#include "service_fields.hpp"
#include "services.hpp"

namespace web {

using namespace fields;
using rt::Record;
using rt::Value;

Record GameServices::blackDetails(const Record& in, Caller& c) {
    std::string type = text(in, "type");
    Record answer = message("0");
    if (type == "bet") {
        auto bet = whole(in, "bet");
        if (!bet || *bet <= 0 || *bet > rules::kMaxBet)
            throw Fault("BadRequest", "bet must be a whole number from 1 to " + std::to_string(rules::kMaxBet));
        db_.transaction([&] {
            Player p = requirePlayer(c, in, "userName");
            std::string id = newRoundId("bj-");
            closeOpenRounds(p.id, "blackjack");
            if (!moveCoins(p.id, -*bet, "blackjack bet", id)) {
                answer = message("You Dont Have Enough Coins To Bet");
                return;
            }
            db_.exec(
                "INSERT INTO rounds (id, player_id, game, bet, state, created_at) VALUES (?, ?, 'blackjack', ?, 'bet', "
                "?)",
                {id, p.id, *bet, now()});
            answer = message("Successfully Inserted");
            answer.set("blackjackGameId", id);
        });
    } else if (type == "win") {
        db_.transaction([&] {
            Player p = requirePlayer(c, in, "userName");
            std::string id = text(in, "blackjackGameId");
            auto rows = db_.query(
                "SELECT bet FROM rounds WHERE id = ? AND player_id = ? AND game = 'blackjack' AND state = 'bet'",
                {id, p.id});
            auto win = whole(in, "winMoney");
            if (rows.empty() || !win || *win < 0 || *win > rows[0].integer(0) * rules::kBlackjackMaxReturn) return;
            if (*win > 0) credit(p.id, *win, "blackjack return", id);
            allowExperience(p.id, *win > 0 ? rules::kWinXp : rules::kLossXp);
            db_.exec("UPDATE rounds SET state = 'settled', detail = ? WHERE id = ?",
                     {"won " + std::to_string(*win), id});
            answer = message("1");
        });
    } else {
        throw Fault("BadRequest", "unknown type");
    }
    return answer;
}

}  // namespace web

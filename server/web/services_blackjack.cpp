// Blackjack: the bet record, the hands the room server settles, and the result report, which
// pays only what the dealer's hand returned.
#include "rules.hpp"
#include "runtime/log.hpp"
#include "service_fields.hpp"
#include "services.hpp"
#include "web_metrics.hpp"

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
            auto win = whole(in, "winMoney");
            auto hand = db_.query(
                "SELECT h.id, h.returned FROM dealer_hands h JOIN rounds r ON r.id = h.round_id "
                "WHERE r.id = ? AND r.player_id = ? AND r.game = 'blackjack' AND r.state = 'bet' AND h.claimed = 0",
                {id, p.id});
            if (hand.empty() || !win || *win < 0) {
                // Nothing the dealer settled stands behind this report: refused, and kept on record.
                db_.exec("INSERT INTO refused_reports (player_id, round_id, reason, report, at) VALUES (?, ?, ?, ?, ?)",
                         {p.id, id, std::string("blackjack: no settled hand behind the win"),
                          "winMoney " + text(in, "winMoney"), now()});
                metrics::refused_report("blackjack");
                rt::log::info(rt::log::event("report_refused", {{"game", "blackjack"}, {"player", std::to_string(p.id)},
                                                                {"round", id}, {"why", "no settled hand behind the win"}}));
                return;
            }
            std::int64_t paid = std::min(*win, hand[0].integer(1));
            if (paid > 0) credit(p.id, paid, "blackjack return", id);
            db_.exec("UPDATE dealer_hands SET claimed = 1 WHERE id = ?", {hand[0].text(0)});
            db_.exec("UPDATE rounds SET state = 'settled', detail = ? WHERE id = ?",
                     {"returned " + std::to_string(paid), id});
            answer = message("1");
        });
    } else {
        throw Fault("BadRequest", "unknown type");
    }
    return answer;
}

void GameServices::dealerHands(const std::vector<DealerHand>& hands) {
    for (const DealerHand& h : hands) {
        db_.transaction([&] {
            auto player = findPlayer("name = ?", {h.player});
            if (!player) return;  // a room-server name with no account here plays for nothing
            if (!db_.query("SELECT 1 FROM dealer_hands WHERE id = ?", {h.hand}).empty()) return;
            auto round = db_.query(
                "SELECT r.id FROM rounds r WHERE r.player_id = ? AND r.game = 'blackjack' AND r.state = 'bet' "
                "AND r.bet = ? AND NOT EXISTS (SELECT 1 FROM dealer_hands d WHERE d.round_id = r.id) "
                "ORDER BY r.created_at, r.id LIMIT 1",
                {player->id, h.bet});
            Param roundId = round.empty() ? Param(nullptr) : Param(round[0].text(0));
            bool closed = h.outcome == "surrendered" || h.outcome == "forfeited";
            db_.exec(
                "INSERT INTO dealer_hands (id, player_id, round_id, bet, staked, returned, outcome, claimed, at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {h.hand, player->id, roundId, h.bet, h.staked, h.returned - h.insurance, h.outcome,
                 std::int64_t{closed ? 1 : 0}, now()});
            if (round.empty()) return;  // played without a bet on record: nothing to settle
            std::string id = round[0].text(0);
            // The stakes beyond the bet (double, split, insurance), as far as the balance goes.
            std::int64_t extra = std::max<std::int64_t>(0, h.staked - h.bet);
            if (extra > 0) {
                auto bal = db_.query("SELECT coins FROM players WHERE id = ?", {player->id});
                std::int64_t take = std::min(extra, bal.empty() ? 0 : bal[0].integer(0));
                if (take > 0) moveCoins(player->id, -take, "blackjack extra stake", id);
            }
            // Insurance pays when the dealer settles: the result report never counts it.
            if (h.insurance > 0) credit(player->id, h.insurance, "blackjack insurance", id);
            if (closed) {
                // No result report follows these: the hand is settled here.
                if (h.returned > 0) credit(player->id, h.returned, "blackjack surrender", id);
                db_.exec("UPDATE rounds SET state = 'settled', detail = ? WHERE id = ?", {h.outcome, id});
                return;
            }
            allowExperience(player->id, h.returned > 0 ? rules::kWinXp : rules::kLossXp);
        });
    }
}

}  // namespace web

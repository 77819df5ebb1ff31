// Solitaire rounds: start, result and foundation progress. The start deals from a seed the
// server chooses and keeps (the cards are told as they come face-up, services_reveal.cpp);
// the result is paid only for what a replay of the round's moves shows, each move using only
// cards the app had been told of.
#include "house_rules.hpp"
#include "rules/fair/seeds.hpp"
#include "rules/solitaire/reveal_check.hpp"
#include "rules/solitaire/round.hpp"
#include "rules/solitaire/round_clock.hpp"
#include "rules/table_limits.hpp"
#include "service_fields.hpp"
#include "services_solitaire.hpp"

namespace web {

using namespace fields;
using rt::Record;
using rt::Value;

namespace {
int draw_count(const std::string& game) {
    return game == "solitaire_3_card" ? 3 : 1;
}
}  // namespace

GameEntry solitaire_module() {
    // A round is open, its bet on the table, from its deal to its result report; its clock ends
    // it after ten minutes, and a little more covers a late report.
    Rounds::GameStates states{{RoundState::Started}, {RoundState::Started}, solitaire::Round::kClockSeconds + 60};
    return {{{"solitaire_1_card", states}, {"solitaire_3_card", states}},
            [](ServiceParts& parts) { return std::make_unique<SolitaireServices>(parts); }};
}

std::vector<std::pair<std::string, Service>> SolitaireServices::services() {
    return {serve("palvena/palvena_game_play/gamePlay", &SolitaireServices::gamePlay),
            serve("palvena/palvena_game_play/gamePlayComplete", &SolitaireServices::gamePlayComplete),
            serve("palvena/palvena_piles_update/pilesUpdate", &SolitaireServices::pilesUpdate),
            serve("palvena/palvena_solitaire/reveal", &SolitaireServices::reveal)};
}

Record SolitaireServices::gamePlay(const Record& in, Caller& c) {
    std::string game = text(in, "game_id");
    if (game != "solitaire_1_card" && game != "solitaire_3_card") throw Fault("BadRequest", "unknown game_id");
    auto bet = stake(in, "bet_money");
    Record answer;
    db_.transaction([&] {
        Player p = requirePlayer(c, in, "name");
        // A bet the table does not offer is refused as one the player cannot make: nothing taken.
        if (!bet || !rules::kSolitaireBet.allows(*bet)) {
            answer = message("You Dont Have Enough Coins To Bet");
            return;
        }
        std::string id = newRoundId("sol-");
        rounds_.closeOpen(p.id, game);
        if (!ledger_.move(p.id, -*bet, "solitaire bet", id)) {
            answer = message("You Dont Have Enough Coins To Bet");
            return;
        }
        rounds_.open(id, p.id, game, *bet, RoundState::Started);
        std::string seed = std::to_string(options_.roundSeed ? options_.roundSeed()
                                                             : fair::solitaire_seed(drawRoundRandomness(p.id, id)));
        db_.exec("INSERT INTO solitaire_rounds (round_id, seed, draw_count) VALUES (?, ?, ?)",
                 {id, seed, static_cast<std::int64_t>(draw_count(game))});
        // The seed stays here: anything of it would tell the face-down cards.
        answer = message(game + " Successfully Started");
        answer.set("roundId", id);
    });
    return answer;
}

Record SolitaireServices::gamePlayComplete(const Record& in, Caller& c) {
    Player p = requirePlayer(c, in, "name");
    std::string round = text(in, "roundId");
    auto rows = db_.query(
        "SELECT r.game, s.seed, s.draw_count, s.shown, s.reveal_points FROM rounds r "
        "LEFT JOIN solitaire_rounds s ON s.round_id = r.id WHERE r.id = ? AND r.player_id = ? AND r.state = ?",
        {round, p.id, std::string(round_state_name(RoundState::Started))});
    if (rows.empty() || rows[0].text(0) != text(in, "game_id")) return message("Round Not Found");
    // The replay runs here, before the settling transaction: it holds no writer while it works,
    // and a transaction tried again does not replay again.
    std::string moves = text(in, "round_moves");
    solitaire::Replayed replay;
    if (rows[0].null(1))
        replay.error = "the round has no seed";
    else if (moves.size() > house::kMaxSolitaireLog)
        replay.error = "the move log is too long";
    else
        replay = replayTold(std::stoull(rows[0].text(1)), static_cast<int>(rows[0].integer(2)), moves,
                            rows[0].text(3), rows[0].text(4));
    Record answer = message("Round Not Found");
    db_.transaction([&] {
        // Settled or closed since it was read: the round is no longer this report's to settle.
        if (!rounds_.isIn(round, p.id, RoundState::Started)) return;
        answer = settleSolitaire(in, p, round, replay);
    });
    // Committed: the deal's verdict is worked out later, off this request.
    if (rt::message_is(answer.get("message"), "solitaire_gamePlayComplete")) dealVerdicts_->submit(round);
    return answer;
}

solitaire::Replayed SolitaireServices::replayTold(std::uint64_t seed, int draw, const std::string& moves,
                                                 const std::string& shown, const std::string& points) {
    solitaire::Replayed replay = solitaire::Round::replay(seed, draw, moves);
    if (!replay.round) return replay;
    // The reveals were given for the log as it was then: the result's log must go on from it.
    std::string why = solitaire::goes_on_from(moves, shown)
                          ? std::string()
                          : "the log does not go on from the one the cards were revealed for";
    if (why.empty()) {
        std::string error;
        why = solitaire::unrevealed_use(seed, draw, *solitaire::parse_log(moves, error), solitaire::parse_points(points));
    }
    if (!why.empty()) {
        replay.round.reset();
        replay.error = why;
    }
    return replay;
}

Record SolitaireServices::settleSolitaire(const Record& in, const Player& p, const std::string& round,
                                          const solitaire::Replayed& replay) {
    auto rows = db_.query(
        "SELECT r.bet, r.created_at, s.seed, s.draw_count FROM rounds r JOIN solitaire_rounds s ON s.round_id = r.id "
        "WHERE r.id = ?",
        {round});
    const std::string moves = text(in, "round_moves");
    std::int64_t bet = rows.empty() ? 0 : rows[0].integer(0);
    std::int64_t elapsed = rows.empty() ? 0 : now() - rows[0].integer(1);
    bool claimsComplete = text(in, "status") == "complete";
    std::int64_t claimedMinutes = whole(in, "time_finish").value_or(0);
    bool claimsBonus = whole(in, "bonus_status").value_or(0) == 1;
    const solitaire::Round* r = replay.round ? &*replay.round : nullptr;

    std::string refusal;
    if (!r)
        refusal = replay.error == "the round has no seed" || replay.error == "the move log is too long"
                      ? replay.error
                      : "the moves do not replay: " + replay.error;
    else if (claimsComplete && !r->complete())
        refusal = "reported complete, the replay is not";
    else if (claimsComplete && claimsBonus && r->bonusStatus() != 1)
        refusal = "reported a bonus the replay did not win";
    else if (claimsComplete && elapsed < r->shortestSeconds())
        refusal = "played faster than the table allows";
    if (!refusal.empty()) {
        rounds_.change(round, {RoundState::Refused, refusal});
        db_.exec("UPDATE solitaire_rounds SET verdict = ? WHERE round_id = ?", {refusal, round});
        recordRefusal("palvena/palvena_game_play/gamePlayComplete", p.id, round, refusal, in);
        if (!rows.empty())
            keepRoundRecord(p.id, text(in, "game_id"), round, round,
                            Record{{"bet", number(bet)},
                                   {"draw", number(rows[0].integer(3))},
                                   {"log", moves.size() > house::kMaxSolitaireLog ? std::string() : moves},
                                   {"recorded", Record{{"seed", rows[0].text(2)},
                                                       {"state", "refused"},
                                                       {"reason", refusal},
                                                       {"payout", 0}}}});
        Record refused = message("Round Refused");
        refused.set("reason", refusal);
        return refused;
    }

    bool complete = claimsComplete && r->complete();
    // The host's own clock: ten minutes from the start, stopped once if the star was laid bare.
    int left = solitaire::seconds_left(elapsed, r->bonusGames() > 0);
    int minutes = static_cast<int>(std::min<std::int64_t>(claimedMinutes, solitaire::minutes_left(left)));
    bool timeUp = !complete && claimedMinutes == 0 && elapsed + 1 >= solitaire::Round::kClockSeconds;
    using End = solitaire::Round::End;
    solitaire::Settlement result = r->settle(bet, complete ? End::Won : timeUp ? End::TimeUp : End::Left, minutes,
                                             options_.payouts.solitaire);
    if (result.coins() > 0) ledger_.credit(p.id, result.coins(), "solitaire result", round);
    if (result.experience > 0) allowExperience(p.id, result.experience);
    rounds_.change(round, {complete ? RoundState::Complete : RoundState::Incomplete,
                           "moves " + bounded(in, "moves", kMaxShortTextBytes)});
    db_.exec("UPDATE solitaire_rounds SET verdict = ?, moves = ? WHERE round_id = ?",
             {complete ? std::string("paid") : std::string("unpaid"), moves, round});
    keepRoundRecord(p.id, text(in, "game_id"), round, round,
                    Record{{"bet", number(bet)},
                           {"draw", number(rows[0].integer(3))},
                           {"log", moves},
                           {"recorded", Record{{"seed", rows[0].text(2)},
                                               {"state", complete ? "complete" : "incomplete"},
                                               {"minutes", number(minutes)},
                                               {"bonusWon", complete && r->bonusStatus() == 1},
                                               {"winning", number(result.winning)},
                                               {"timeBonus", number(result.timeBonus)},
                                               {"bonus", number(result.bonus)},
                                               {"payout", number(result.coins())}}}});
    auto after = findPlayer("id = ?", {p.id});
    Record answer = message("solitaire_gamePlayComplete");
    answer.set("totalCoins", number(after->coins));
    answer.set("winningCoins", number(result.winning));
    answer.set("timeBonus", number(result.timeBonus));
    answer.set("bonus", number(result.bonus));
    return answer;
}

Record SolitaireServices::pilesUpdate(const Record& in, Caller& c) {
    Record answer = message("Piles Not Updated");
    db_.transaction([&] {
        Player p = requirePlayer(c, in, "name");
        std::string round = text(in, "roundId");
        if (!rounds_.isIn(round, p.id, RoundState::Started)) return;
        // No more than an honest round sends.
        if (db_.query("SELECT COUNT(*) FROM piles WHERE round_id = ?", {round}).at(0).integer(0) >=
            solitaire::Round::kFoundationReports)
            return;
        std::string f;
        for (const char* key : {"foundation1", "foundation2", "foundation3", "foundation4"})
            f += (f.empty() ? "" : ",") + bounded(in, key, kMaxShortTextBytes);
        db_.exec("INSERT INTO piles (round_id, foundations, open_card, moves, time_left, at) VALUES (?, ?, ?, ?, ?, ?)",
                 {round, f, whole(in, "openCard").value_or(0), whole(in, "moves").value_or(0),
                  whole(in, "time").value_or(0), now()});
        answer = message("Piles Successfully Updated");
    });
    return answer;
}

}  // namespace web

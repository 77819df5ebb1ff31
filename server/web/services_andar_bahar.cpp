// Andar Bahar: game id, stakes at the joker report (whose answer deals the round), the win
// report. The seed never leaves the host: a card reaches the app only once its stakes are in.
#include "services_andar_bahar.hpp"

#include "house_rules.hpp"
#include "rules/andar_bahar_round.hpp"
#include "rules/fair/seeds.hpp"
#include "runtime/json_value.hpp"
#include "service_fields.hpp"

namespace web {

using namespace fields;
using rt::Record;
using rt::Value;
namespace ab = rules::andar_bahar;

namespace {
/// "Andar-500~Bahar-0" → (500, 0).
std::optional<std::pair<std::int64_t, std::int64_t>> stakes(const std::string& s) {
    auto tilde = s.find('~');
    if (s.rfind("Andar-", 0) != 0 || tilde == std::string::npos || s.compare(tilde, 7, "~Bahar-") != 0)
        return std::nullopt;
    auto x = fields::digits(s.substr(6, tilde - 6)), y = fields::digits(s.substr(tilde + 7));
    if (!x || !y) return std::nullopt;
    return std::make_pair(*x, *y);
}
constexpr const char* kDealService = "palvena/palvena_manpattan/manpattanDeal";
}  // namespace

GameEntry andar_bahar_module() {
    // A game is open from its start, and while a round's stakes are on the table; a game whose
    // last round is settled is not closed by a newer start.
    return {{{"andarbahar", {{RoundState::Open, RoundState::Dealt}, {RoundState::Dealt}}}},
            [](ServiceParts& parts) { return std::make_unique<AndarBaharServices>(parts); }};
}

std::vector<std::pair<std::string, Service>> AndarBaharServices::services() {
    return {serve("palvena/palvena_manpattan/manpattanGameStart", &AndarBaharServices::manpattanGameStart),
            serve(kDealService, &AndarBaharServices::manpattanDeal)};
}

void AndarBaharServices::seedRevealed(std::int64_t player, const std::string& commitment) {
    for (const std::string& game :
         rounds_.drawnFrom(commitment, player, "andarbahar", {RoundState::Open, RoundState::Settled})) {
        db_.exec("DELETE FROM round_seeds WHERE round_id = ?", {game});
        db_.exec("UPDATE andar_bahar_games SET seed = ? WHERE round_id = ?",
                 {fair::andar_bahar_seed(drawRoundRandomness(player, game)), game});
    }
}

Record AndarBaharServices::manpattanGameStart(const Record& in, Caller& c) {
    Record answer;
    db_.transaction([&] {
        Player p = requirePlayer(c, in, "userName");
        std::string id = newRoundId("ab-");
        rounds_.closeOpen(p.id, "andarbahar");
        rounds_.open(id, p.id, "andarbahar", 0, RoundState::Open);
        std::string seed = ab::is_seed(options_.fixedDealSeed) ? options_.fixedDealSeed
                                                               : fair::andar_bahar_seed(drawRoundRandomness(p.id, id));
        db_.exec("INSERT INTO andar_bahar_games (round_id, seed) VALUES (?, ?)", {id, seed});
        // Every round of this game is shuffled from the seed, kept here alone.
        answer = message("Round Id");
        answer.set("manpattanGameId", id);
    });
    return answer;
}

Record AndarBaharServices::manpattanDeal(const Record& in, Caller& c) {
    Record answer = message("0");
    db_.transaction([&] {
        Player p = requirePlayer(c, in, "userName");
        std::string game = text(in, "manpattanGameId"), status = text(in, "status");
        // A game closed by a newer start takes no more reports.
        auto state = rounds_.stateOf(game, p.id, "andarbahar");
        if (!state || *state == RoundState::Abandoned) return;
        if (status == "joker") answer = andarBaharJoker(p, in, game);
        if (status == "win") answer = andarBaharWin(p, in, game);
    });
    return answer;
}

namespace {
struct Game {
    std::string seed;
    std::int64_t dealt = 0, settled = 0;
};
std::optional<Game> load_game(Db& db, const std::string& game) {
    auto rows = db.query("SELECT seed, dealt_round, settled_round FROM andar_bahar_games WHERE round_id = ?", {game});
    if (rows.empty()) return std::nullopt;
    return Game{rows[0].text(0), rows[0].integer(1), rows[0].integer(2)};
}
/// The round's number as the report gives it; nullopt unless a whole number from 1.
std::optional<std::int64_t> round_of(const Record& in) {
    auto r = whole(in, "round");
    if (!r || *r < 1 || *r > 1000000) return std::nullopt;
    return r;
}
bool same_codes(const Value& reported, const std::vector<std::string>& dealt) {
    if (!reported.is_list()) return false;
    const rt::List& list = reported.as_list();
    if (list.size() != dealt.size()) return false;
    for (std::size_t i = 0; i < dealt.size(); ++i)
        if (!list[i].is_string() || list[i].as_string() != dealt[i]) return false;
    return true;
}
}  // namespace

Record AndarBaharServices::andarBaharJoker(const Player& p, const Record& in, const std::string& game) {
    auto g = load_game(db_, game);
    auto round = round_of(in);
    auto st = stakes(text(in, "andarBahar"));
    auto total = whole(in, "totalBet");
    // Stakes the table does not offer are refused as a bet the player cannot make: nothing taken.
    if (!st || !total || *total != st->first + st->second || !ab::Round::takes(st->first, st->second))
        return message("2");
    bool again = g && round && *round == g->dealt && rounds_.pending(game) == *st;
    if (!again && (!g || !round || *round <= std::max(g->dealt, g->settled))) {
        recordRefusal(kDealService, p.id, game, "joker report for a round that cannot be dealt now", in);
        return message("0");
    }
    // The same report again (its answer was lost in a blink): the same deal, the stakes taken once.
    if (!again && !ledger_.move(p.id, -*total, "andar bahar stake", game)) return message("2");
    // A round left unsettled before this one keeps its stakes: they were lost when it was left.
    rounds_.change(game, {RoundState::Dealt, std::nullopt, *st});
    db_.exec("UPDATE andar_bahar_games SET dealt_round = ? WHERE round_id = ?", {*round, game});
    // The stakes are in: the round's cards may now be shown, the joker and then the sides'.
    ab::Round dealt = ab::Round::seeded(g->seed, *round);
    dealt.playOut();
    const ab::Deal& deal = dealt.deal();
    rt::List cards;
    for (const std::string& card : deal.dealt()) cards.push_back(card);
    Record answer = message("1");
    answer.set("joker", deal.joker());
    answer.set("cards", std::move(cards));
    return answer;
}

bool AndarBaharServices::settledAs(const std::string& game, std::int64_t round, std::int64_t win, const Record& in) {
    auto settled = rounds_.detailIn(game, RoundState::Settled);
    if (!settled) return false;
    nlohmann::json detail = nlohmann::json::parse(*settled, nullptr, false);
    if (!detail.is_object()) return false;
    Value kept = rt::from_json(detail);
    return rt::to_int(kept["round"]) == round && static_cast<std::int64_t>(rt::to_real(kept["winAmount"])) == win &&
           text(in, "joker") == rt::to_text(kept["joker"]);
}

Record AndarBaharServices::andarBaharWin(const Player& p, const Record& in, const std::string& game) {
    auto g = load_game(db_, game);
    auto round = round_of(in);
    auto win = whole(in, "winAmount");
    if (g && round && win && g->dealt == 0 && *round == g->settled) {
        // Settled already: the same report again (its answer was lost) hears the settlement.
        if (settledAs(game, *round, *win, in)) return message("1");
        recordRefusal(kDealService, p.id, game, "win report for a round settled otherwise", in);
        return message("0");
    }
    if (!g || !round || g->dealt == 0 || *round != g->dealt || !win) {
        recordRefusal(kDealService, p.id, game, "win report for a round whose stakes are not on the table", in);
        return message("0");
    }
    auto [andar, bahar] = rounds_.pending(game);
    ab::Round played = ab::Round::seeded(g->seed, *round);
    played.stake(andar, bahar);
    played.playOut();
    const ab::Deal& deal = played.deal();
    ab::Settlement due = played.settle(options_.payouts.andarBahar);
    bool bahar_won = due.winner == ab::Side::Bahar;
    // The deal, not the report, decides: the side, the cards and the amount must all agree.
    if (*win != due.winAmount || text(in, "joker") != deal.joker() ||
        !same_codes(in.get("andarCards"), deal.andarCodes()) || !same_codes(in.get("baharCards"), deal.baharCodes())) {
        recordRefusal(kDealService, p.id, game, "win report contradicts the round's deal", in);
        return message("0");
    }
    // The report's amount is the app's even money; the host pays its own payout table.
    if (due.paid > 0) ledger_.credit(p.id, due.paid, "andar bahar win", game);
    allowExperience(p.id, due.experience);
    Record detail{{"round", number(*round)},
                  {"joker", deal.joker()},
                  {"winner", bahar_won ? "bahar" : "andar"},
                  {"winAmount", number(*win)},
                  {"paid", number(due.paid)}};
    rt::List dealt;
    for (const std::string& card : deal.dealt()) dealt.push_back(card);
    keepRoundRecord(p.id, "andarbahar", game + "/" + std::to_string(*round), game,
                    Record{{"subRound", number(*round)},
                           {"log", "andar:" + std::to_string(andar) + " bahar:" + std::to_string(bahar)},
                           {"recorded", Record{{"joker", deal.joker()},
                                               {"winner", bahar_won ? "bahar" : "andar"},
                                               {"cards", std::move(dealt)},
                                               {"payout", number(*win)}}}});
    rounds_.change(
        game, {RoundState::Settled, rt::to_json(Value(detail)).dump(), std::pair<std::int64_t, std::int64_t>{0, 0}});
    db_.exec("UPDATE andar_bahar_games SET dealt_round = 0, settled_round = ? WHERE round_id = ?", {*round, game});
    return message("1");
}

}  // namespace web

// Commit, then reveal: each player's server seed (kept here alone, its commitment shown), the
// client seed the player may change, the round counter, rotation, and the records of settled
// rounds a player can check once their seed is revealed.
#include "rules/fair/seeds.hpp"
#include "runtime/json_value.hpp"
#include "service_fields.hpp"
#include "game_module.hpp"
#include "services.hpp"

namespace web {

using namespace fields;
using rt::Record;
using rt::Value;

namespace {
/// Rounds listed by the seeds service, newest first.
constexpr std::int64_t kListedRounds = 20;
}  // namespace

ServiceBase::SeedState ServiceBase::currentSeed(std::int64_t player) {
    auto rows = db_.query(
        "SELECT commitment, seed, client_seed, counter FROM server_seeds WHERE player_id = ? AND revealed_at IS NULL",
        {player});
    if (!rows.empty())
        return {rows[0].text(0), seeds_.open(rows[0].text(1)), rows[0].text(2), rows[0].integer(3)};
    return commitNewSeed(player, fair::new_client_seed());
}

ServiceBase::SeedState ServiceBase::commitNewSeed(std::int64_t player, const std::string& clientSeed) {
    SeedState s{"", fair::new_server_seed(), clientSeed, 0};
    s.commitment = fair::commitment_of(s.seed);
    db_.exec("INSERT INTO server_seeds (commitment, player_id, seed, client_seed, counter, created_at) "
             "VALUES (?, ?, ?, ?, 0, ?)",
             {s.commitment, player, seeds_.seal(s.seed), clientSeed, now()});
    return s;
}

std::string ServiceBase::roundInPlay(std::int64_t player, const std::string& commitment) {
    // Stakes on the table drawn from this seed keep it secret until they are settled.
    return rounds_.stakedDrawnFrom(commitment, player);
}

ServiceBase::SeedState ServiceBase::rotateSeed(std::int64_t player, const SeedState& old) {
    // A revealed seed must deal nothing more. Solitaire rounds of it past their clock are closed,
    // as a new start would close them; games that play on across rounds draw afresh from the
    // new seed (each module knows its own).
    rounds_.closeDrawnFrom(old.commitment, player, RoundState::Started);
    db_.exec("UPDATE server_seeds SET revealed_at = ?, seed = ? WHERE commitment = ?",
             {now(), old.seed, old.commitment});
    commitNewSeed(player, old.clientSeed);
    for (GameModule* game : parts_.games) game->seedRevealed(player, old.commitment);
    return currentSeed(player);
}

std::string ServiceBase::drawRoundRandomness(std::int64_t player, const std::string& round) {
    SeedState s = currentSeed(player);
    if (options_.rotateEvery > 0 && s.counter >= options_.rotateEvery && roundInPlay(player, s.commitment).empty())
        s = rotateSeed(player, s);
    db_.exec("INSERT INTO round_seeds (round_id, commitment, client_seed, counter) VALUES (?, ?, ?, ?)",
             {round, s.commitment, s.clientSeed, s.counter});
    db_.exec("UPDATE server_seeds SET counter = counter + 1 WHERE commitment = ?", {s.commitment});
    return fair::round_randomness(s.seed, s.clientSeed, s.counter);
}

void ServiceBase::keepRoundRecord(std::int64_t player, const std::string& game, const std::string& round,
                                   const std::string& seedOf, Record record) {
    std::string commitment, clientSeed;
    std::int64_t counter = -1;
    if (game == "blackjack") {
        commitment = seedOf;
    } else {
        auto rows = db_.query("SELECT commitment, client_seed, counter FROM round_seeds WHERE round_id = ?", {seedOf});
        if (!rows.empty()) {
            commitment = rows[0].text(0);
            clientSeed = rows[0].text(1);
            counter = rows[0].integer(2);
        }
    }
    record.set("game", game);
    record.set("round", round);
    db_.exec("INSERT INTO fair_rounds (player_id, game, round_ref, commitment, client_seed, counter, record, at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
             {player, game, round, commitment, clientSeed, counter, rt::to_json(Value(record)).dump(), now()});
}

void ServiceBase::keepRevealedShoe(const std::string& hash, const std::string& seed) {
    // Only a seed that matches its commitment is worth keeping; anything else is ignored.
    if (!fair::is_server_seed(seed) || fair::commitment_of(seed) != hash) return;
    if (db_.query("SELECT 1 FROM shoe_seeds WHERE commitment = ?", {hash}).empty())
        db_.exec("INSERT INTO shoe_seeds (commitment, seed, at) VALUES (?, ?, ?)", {hash, seed, now()});
}

Record ServiceBase::seedFigures(std::int64_t player) {
    SeedState s = currentSeed(player);
    Record answer = message("1");
    answer.set("commitment", s.commitment);
    answer.set("clientSeed", s.clientSeed);
    answer.set("counter", number(s.counter));
    answer.set("rotateEvery", number(options_.rotateEvery));
    // Revealed seeds only: the current one's text is never read into an answer.
    auto rows = db_.query(
        "SELECT f.commitment, f.client_seed, f.counter, f.record, s.seed, b.seed FROM fair_rounds f "
        "LEFT JOIN server_seeds s ON s.commitment = f.commitment AND s.revealed_at IS NOT NULL "
        "LEFT JOIN shoe_seeds b ON b.commitment = f.commitment "
        "WHERE f.player_id = ? ORDER BY f.id DESC LIMIT ?",
        {player, kListedRounds});
    rt::List rounds;
    for (const Row& r : rows) {
        auto json = nlohmann::json::parse(r.text(3), nullptr, false);
        if (!json.is_object()) continue;
        Value v = rt::from_json(json);
        if (!v.is_record()) continue;
        Record round = v.as_record();
        round.set("commitment", r.text(0));
        if (!r.null(2) && r.integer(2) >= 0) {
            round.set("clientSeed", r.text(1));
            round.set("counter", number(r.integer(2)));
        }
        if (!r.null(4)) round.set("serverSeed", r.text(4));
        if (!r.null(5)) round.set("serverSeed", r.text(5));
        rounds.push_back(std::move(round));
    }
    answer.set("rounds", std::move(rounds));
    return answer;
}

Record GameServices::fairSeeds(const Record& in, Caller& c) {
    Record answer;
    db_.transaction([&] { answer = seedFigures(requirePlayer(c, in, "userName").id); });
    return answer;
}

Record GameServices::setClientSeed(const Record& in, Caller& c) {
    std::string seed = text(in, "clientSeed");
    Record answer;
    db_.transaction([&] {
        Player p = requirePlayer(c, in, "userName");
        if (!fair::is_client_seed(seed)) {
            answer = message("Client Seed Refused");
            answer.set("reason", "1 to 64 letters, digits, '-' or '_'");
            return;
        }
        SeedState s = currentSeed(p.id);
        db_.exec("UPDATE server_seeds SET client_seed = ? WHERE commitment = ?", {seed, s.commitment});
        answer = seedFigures(p.id);
    });
    return answer;
}

Record GameServices::rotateServerSeed(const Record& in, Caller& c) {
    Record answer;
    db_.transaction([&] {
        Player p = requirePlayer(c, in, "userName");
        SeedState s = currentSeed(p.id);
        if (std::string game = roundInPlay(p.id, s.commitment); !game.empty()) {
            answer = message("Round In Play");
            answer.set("reason", "finish the " + game + " round in play first");
            return;
        }
        rotateSeed(p.id, s);
        answer = seedFigures(p.id);
        answer.set("revealedCommitment", s.commitment);
        answer.set("revealedSeed", s.seed);
    });
    return answer;
}

}  // namespace web

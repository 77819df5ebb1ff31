// After a scripted play against the embedded web host: no answer it gave tells what it had not
// settled. Reads the host's storage (and its seed key) and the answers the run recorded
// (server_answers_file), and fails when an answer holds a server seed still unrevealed at the
// end, carries a solitaire round's seed before that round was settled (its result answered,
// or a newer round started), or reveals a card that the log it was shown had not turned
// face-up (the whole deal only for a settled round).
//
//     answer_leak_check SERVER_DATA_DIR ANSWERS_FILE

#include <sqlite3.h>

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "rules/solitaire/reveal.hpp"
#include "rules/solitaire/round.hpp"
#include "runtime/json_value.hpp"
#include "seed_vault.hpp"

namespace {

std::vector<std::vector<std::string>> rows(sqlite3* db, const std::string& q) {
    std::vector<std::vector<std::string>> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const unsigned char* t = sqlite3_column_text(st, i);
            row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        }
        out.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return out;
}

struct SolitaireRound {
    std::uint64_t seed = 0;
    int draw = 1;
    bool settled = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: answer_leak_check SERVER_DATA_DIR ANSWERS_FILE\n";
        return 2;
    }
    const std::string dir = argv[1];
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((dir + "/orvanta.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::cerr << "cannot open the host's storage in " << dir << "\n";
        return 2;
    }
    std::string key;
    std::getline(std::ifstream(dir + "/seeds.key"), key);
    web::SeedVault vault(key);
    std::vector<std::string> unrevealed;
    for (const auto& r : rows(db, "SELECT seed FROM server_seeds WHERE revealed_at IS NULL"))
        unrevealed.push_back(vault.open(r[0]));
    std::map<std::string, SolitaireRound> rounds;
    for (const auto& r : rows(db,
                              "SELECT s.round_id, s.seed, s.draw_count, r.state FROM solitaire_rounds s "
                              "JOIN rounds r ON r.id = s.round_id"))
        rounds[r[0]] = SolitaireRound{std::stoull(r[1]), std::stoi(r[2]), r[3] != "started"};
    sqlite3_close(db);

    std::ifstream in(argv[2]);
    int answers = 0, reveals = 0, faults = 0;
    std::set<std::string> settledSoFar, startedSoFar;
    auto fault = [&](int line, const std::string& why) {
        ++faults;
        std::cerr << "answer " << line << ": " << why << "\n";
    };
    for (std::string text; std::getline(in, text);) {
        ++answers;
        nlohmann::json line = nlohmann::json::parse(text);
        const std::string answer = line["answer"].dump();
        for (const auto& seed : unrevealed)
            if (answer.find(seed) != std::string::npos) fault(answers, "tells a server seed not yet revealed");
        if (answer.find("roundSeed") != std::string::npos) fault(answers, "carries a round's seed");
        for (const auto& [id, r] : rounds)
            if (r.seed >= 1000 && !settledSoFar.count(id) && answer.find(std::to_string(r.seed)) != std::string::npos)
                fault(answers, "carries the seed of round " + id + ", not yet settled");
        if (line["call"] == "palvena/palvena_game_play/gamePlayComplete")
            settledSoFar.insert(line.value("roundId", ""));
        if (line["call"] == "palvena/palvena_game_play/gamePlay") {
            // A new round closes the player's open one.
            settledSoFar.insert(startedSoFar.begin(), startedSoFar.end());
            if (line["answer"].contains("roundId")) startedSoFar.insert(line["answer"]["roundId"].get<std::string>());
        }
        if (line["call"] != "palvena/palvena_solitaire/reveal") continue;
        const rt::Value a = rt::from_json(line["answer"]);
        if (!a.is_record() || !rt::message_is(a["message"], "Cards Revealed")) continue;
        ++reveals;
        auto round = rounds.find(line.value("roundId", ""));
        if (round == rounds.end()) {
            fault(answers, "reveals the cards of a round the host does not hold");
            continue;
        }
        solitaire::Reveal told;
        if (!solitaire::parse_cards(rt::to_text(a["cards"]), told)) fault(answers, "reveals unreadable cards");
        if (a.as_record().has("wholeDeal")) {
            if (!round->second.settled) fault(answers, "tells the whole deal of a round not settled");
            continue;
        }
        auto replay = solitaire::Round::replay(round->second.seed, round->second.draw, line.value("round_moves", ""));
        if (!replay.round) {
            fault(answers, "reveals cards for moves that do not replay: " + replay.error);
            continue;
        }
        std::set<int> faceUp;
        for (int id = 0; id < solitaire::kListCount; ++id)
            for (const auto& c : replay.round->table().list(id))
                if (c.faceUp) faceUp.insert(c.slot);
        for (const auto& [slot, c] : told.cards)
            if (!faceUp.count(slot)) fault(answers, "reveals " + c.type() + ", which lies face-down");
    }
    std::cout << answers << " answers, " << reveals << " of them reveals, " << unrevealed.size()
              << " server seeds unrevealed, " << rounds.size() << " solitaire rounds: " << faults << " faults\n";
    if (reveals == 0) {
        std::cerr << "the run revealed no card: nothing was checked\n";
        return 1;
    }
    return faults == 0 ? 0 : 1;
}

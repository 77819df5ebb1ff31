// Every statement the services run is asked of the database's planner, with the parameters it
// ran with: none may read a whole table, so no request costs more as the history grows.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "rules/andar_bahar.hpp"
#include "runtime/sha256.hpp"
#include "services.hpp"
#include "social_token/social_token.hpp"
#include "support/andar_bahar_reports.hpp"
#include "support/pass_through_db.hpp"
#include "support/service_names.hpp"
#include "support/web_fixture.hpp"

namespace {

using rt::Record;
using namespace svc;

/// Keeps each statement's text with the parameters it first ran with.
class RecordingDb : public PassThroughDb {
public:
    using PassThroughDb::PassThroughDb;
    void exec(const std::string& sql, const std::vector<web::Param>& params) override {
        keep(sql, params);
        PassThroughDb::exec(sql, params);
    }
    std::vector<web::Row> query(const std::string& sql, const std::vector<web::Param>& params) override {
        keep(sql, params);
        return PassThroughDb::query(sql, params);
    }
    std::map<std::string, std::vector<web::Param>> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    void forget() {
        std::lock_guard lock(mutex_);
        seen_.clear();
    }

private:
    void keep(const std::string& sql, const std::vector<web::Param>& params) {
        std::lock_guard lock(mutex_);
        seen_.emplace(sql, params);
    }
    std::mutex mutex_;
    std::map<std::string, std::vector<web::Param>> seen_;
};

bool is_data_statement(const std::string& sql) {
    for (const char* verb : {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH"})
        if (sql.rfind(verb, 0) == 0) return true;
    return false;
}

/// What of SQLite's plan reads a whole table: a SCAN without an index, or one through an index
/// that no LIMIT stops.
std::string sqlite_scans(web::Db& db, const std::string& sql, const std::vector<web::Param>& params) {
    std::string found;
    bool limited = sql.find(" LIMIT ") != std::string::npos;
    for (const auto& row : db.query("EXPLAIN QUERY PLAN " + sql, params)) {
        std::string detail = row.text(3);
        if (detail.rfind("SCAN ", 0) != 0 || detail == "SCAN CONSTANT ROW") continue;
        bool indexed = detail.find(" USING ") != std::string::npos && detail.find("INDEX") != std::string::npos;
        if (!indexed || !limited) found += "  " + detail + "\n";
    }
    return found;
}

/// The same for PostgreSQL's plan, asked with sequential scans priced out of reach, so that a
/// table too small to bother with still shows whether an index could serve: a Seq Scan, or an
/// index read without a condition, unless a Limit above it stops the walk and no filter makes
/// it pass over rows.
void pg_scans(const nlohmann::json& node, bool underLimit, std::string& found) {
    std::string type = node.value("Node Type", "");
    std::string relation = node.value("Relation Name", node.value("Index Name", ""));
    if (type == "Seq Scan") found += "  Seq Scan on " + relation + "\n";
    bool indexRead = type == "Index Scan" || type == "Index Only Scan" || type == "Bitmap Index Scan";
    bool bounded = underLimit && !node.contains("Filter");
    if (indexRead && !node.contains("Index Cond") && !bounded)
        found += "  " + type + " without a condition on " + relation + "\n";
    for (const auto& child : node.value("Plans", nlohmann::json::array()))
        pg_scans(child, underLimit || type == "Limit", found);
}

std::string postgres_scans(web::Db& db, const std::string& sql, const std::vector<web::Param>& params) {
    std::string numbered;
    int n = 0;
    for (char c : sql) numbered += c == '?' ? "$" + std::to_string(++n) : std::string(1, c);
    std::string found;
    db.transaction([&] {
        db.exec("SET LOCAL enable_seqscan = off");
        auto rows = db.query("EXPLAIN (FORMAT JSON) " + numbered, params);
        pg_scans(nlohmann::json::parse(rows.at(0).text(0)).at(0).at("Plan"), false, found);
    });
    return found;
}

class QueryPlanTest : public WebFixture {};

TEST_P(QueryPlanTest, NoServiceStatementReadsAWholeTable) {
    server.reset();  // the services are driven directly, on the same storage
    auto storage = web::open_storage(config);
    RecordingDb db(*storage);
    web::ServiceOptions options;
    options.hashCost = web::HashCost::Minimal;
    options.socialKey = socialKey;
    options.now = [this] { return now(); };
    // No fixed seeds: the rounds are drawn from the players' committed seeds, as in play.
    web::GameServices services(db, options);
    db.forget();  // what starting up runs is not a request's work

    web::Caller ann, bob, fb;
    auto call = [&](const char* path, const Record& in, web::Caller& c) {
        std::string p(path);
        auto slash = p.rfind('/');
        return services.call(p.substr(0, slash), p.substr(slash + 1), in, c);
    };
    auto message = [](const Record& r) { return r.get("message").is_string() ? r.get("message").as_string() : ""; };

    // Accounts: registration (new and taken), social sign-in (new and returning), sign-in
    // (wrong, unknown, right), the session lookup and the purge.
    EXPECT_EQ(message(call(kRegister, Record{{"userName", "ann"}, {"pass", "pw"}, {"type", "email"}}, ann)),
              "Successfully inserted");
    call(kRegister, Record{{"userName", "ANN"}, {"pass", "pw"}, {"type", "email"}}, bob);
    call(kRegister, Record{{"userName", "bob"}, {"pass", "pw"}, {"type", "email"}}, bob);
    std::string token = social_token::sign(socialKey, "100200", now() + 600);
    for (int i = 0; i < 2; ++i)
        call(kRegister,
             Record{{"userName", "Fay"}, {"fb_id", "100200"}, {"access_token", token}, {"type", "fb"}, {"avatar", "a"}},
             fb);
    web::Caller stranger;
    call(kLogin, Record{{"userName", "bob"}, {"pass", "wrong"}}, stranger);
    call(kLogin, Record{{"userName", "nobody"}, {"pass", "pw"}}, stranger);
    EXPECT_EQ(message(call(kLogin, Record{{"userName", "ann"}, {"pass", "pw"}}, ann)),
              "User name and password correct");
    EXPECT_TRUE(services.session(ann.openedToken));
    services.purgeExpired();

    // Bonus, leaderboard.
    call(kBonus, Record{{"userName", "ann"}, {"day", 1}}, ann);
    EXPECT_EQ(message(call(kBoard, Record{}, ann)), "LeaderBoard Details");

    // Solitaire: a round with its piles and a result, and one whose moves are refused.
    for (const char* moves : {"", "not moves"}) {
        Record started = call(kPlay, Record{{"name", "ann"}, {"bet_money", 100}, {"game_id", "solitaire_1_card"}}, ann);
        std::string round = started.get("roundId").as_string();
        EXPECT_EQ(message(call(kPiles,
                               Record{{"name", "ann"},
                                      {"roundId", round},
                                      {"foundation1", "1"},
                                      {"openCard", 3},
                                      {"moves", 4},
                                      {"time", 500}},
                               ann)),
                  "Piles Successfully Updated");
        call(kComplete,
             Record{{"name", "ann"},
                    {"roundId", round},
                    {"game_id", "solitaire_1_card"},
                    {"status", "incomplete"},
                    {"round_moves", moves},
                    {"time_finish", 0}},
             ann);
    }

    // Andar Bahar: a start, a round's stakes and its win, a report for a closed game.
    Record game = call(kAbStart, Record{{"userName", "ann"}}, ann);
    AbReports ab = honest_round(game.get("manpattanGameId").as_string(), dealSeed(game.get("manpattanGameId")), 1, 100, 100);
    EXPECT_EQ(message(call(kAbDeal, ab.joker, ann)), "1");
    EXPECT_EQ(message(call(kAbDeal, ab.win, ann)), "1");
    call(kAbDeal, ab.win, ann);  // the same win again: refused
    call(kLevelUp, Record{{"userName", "ann"}, {"xp", 1}}, ann);

    // Blackjack: a bet acknowledged, stakes the room server takes, the hand settled and the
    // result acknowledged; a surrendered hand, a void one, one of no player.
    auto bet = [&] {
        return call(kBlackjack, Record{{"userName", "ann"}, {"type", "bet"}, {"bet", 100}}, ann)
            .get("blackjackGameId")
            .as_string();
    };
    std::string first = bet();
    services.takeHandStake({"ann", "h1", "T1", "bet", 100});
    services.takeHandStake({"ann", "h1", "T1", "double", 100});
    services.takeHandStake({"ann", "h1", "T1", "double", 100});  // asked again
    services.settleDealerHand({"ann", "h1", "T1", "returned", 100, 200, 400, 0});
    EXPECT_EQ(
        message(call(kBlackjack,
                     Record{{"userName", "ann"}, {"type", "win"}, {"blackjackGameId", first}, {"winMoney", 400}}, ann)),
        "1");
    bet();
    services.takeHandStake({"ann", "h2", "T1", "bet", 100});
    services.settleDealerHand({"ann", "h2", "T1", "surrendered", 100, 100, 50, 0});
    services.settleDealerHand({"ann", "h4", "T1", "void", 100, 0, 0, 0});
    services.settleDealerHand({"ghost", "h3", "T1", "lost", 100, 100, 0, 0});
    call(kBlackjack, Record{{"userName", "ann"}, {"type", "win"}, {"blackjackGameId", "bj-forged"}, {"winMoney", 1}},
         ann);

    // Fair deals: the seeds, a client seed set, a rotation refused while a round is in play and
    // one that reveals, a blackjack hand with its shoe revealed.
    call(kSeeds, Record{{"userName", "ann"}}, ann);
    call(kSetClientSeed, Record{{"userName", "ann"}, {"clientSeed", "mine"}}, ann);
    call(kPlay, Record{{"name", "ann"}, {"bet_money", 100}, {"game_id", "solitaire_1_card"}}, ann);
    EXPECT_EQ(message(call(kRotate, Record{{"userName", "ann"}}, ann)), "Round In Play");
    clockOffset += 20 * 60;  // the round's clock has run out
    EXPECT_EQ(message(call(kRotate, Record{{"userName", "ann"}}, ann)), "1");
    services.takeHandStake({"ann", "h5", "T1", "bet", 100});
    web::DealerHand shown{"ann", "h5", "T1", "lost", 100, 100, 0, 0};
    shown.shoeHash = std::string(64, 'b');
    shown.log = "decks:1 deal:0=1:10,1=1:9 stand dealer:2=1:8,3=1:9";
    std::string seed(64, 'c');
    shown.revealedSeed = seed;
    shown.revealedHash = rt::sha256_hex(seed);
    services.settleDealerHand(shown);
    call(kSeeds, Record{{"userName", "ann"}}, ann);

    auto statements = db.seen();
    ASSERT_GT(statements.size(), 40u) << "the services ran fewer statements than they have";
    std::string report;
    for (const auto& [sql, params] : statements) {
        if (!is_data_statement(sql)) continue;
        std::string scans =
            backend() == "postgres" ? postgres_scans(*storage, sql, params) : sqlite_scans(*storage, sql, params);
        if (!scans.empty()) report += sql + "\n" + scans;
    }
    EXPECT_EQ(report, "") << "statements that read a whole table:\n" << report;
}

INSTANTIATE_TEST_SUITE_P(Storage, QueryPlanTest, ::testing::Values("sqlite", "postgres"));

}  // namespace

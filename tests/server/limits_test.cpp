/*
 * Drives a running web host over its AMF gateway and checks in the database what refused requests
 * leave behind. The LimitsTest cases push a request or a round past a bound (size, number of
 * reports, text length, balance, bet) and compare the answer with the stored coins, rounds or
 * piles. Rounds depend on call order: a new start closes the player's open round of that game, so
 * the id from an earlier start is dead. The last test stands apart from the fixture and starts a
 * host twice on a hand-made older database.
 */
#include <gtest/gtest.h>

#include "house_rules.hpp"
#include "rules/blackjack/seat_hand.hpp"
#include "rules/solitaire/round.hpp"
#include "runtime/log.hpp"
#include "support/andar_bahar_reports.hpp"
#include "support/hostile_amf.hpp"
#include "support/service_names.hpp"
#include "support/web_fixture.hpp"

namespace {

using rt::Record;
using namespace svc;

class LimitsTest : public WebFixture {
protected:
    // Reads the row of 'ann', so she must be registered first; with no row the index has nothing
    // to reach.
    std::int64_t coins() { return std::stoll(sql("SELECT coins FROM players WHERE name = 'ann'")[0]); }
    AmfAnswer startSolitaire(AmfClient& c, int bet = 100) {
        return c.call(kPlay, Record{{"name", "ann"}, {"bet_money", bet}, {"game_id", "solitaire_1_card"}});
    }
    /// Ends a round as run out of time (no moves to replay).
    AmfAnswer runOut(AmfClient& c, const rt::Value& round) {
        return c.call(kComplete, Record{{"name", "ann"},
                                        {"status", "incomplete"},
                                        {"game_id", "solitaire_1_card"},
                                        {"roundId", round},
                                        {"time_finish", 0}});
    }
};

TEST_P(LimitsTest, HostileRequestsAreRefusedAndTheServerCarriesOn) {
    // Debug lines on: building them must not walk what the request stands for.
    rt::log::setLevel(rt::log::Level::Debug);
    auto c = client();
    rt::Bytes small = amf::encode_amf3(rt::Value(Record{{"userName", "ann"}}));
    struct Case {
        const char* what;
        rt::Bytes body;
    };
    const Case cases[] = {
        {"40,000 chained references", hostile::packet(kLogin, hostile::chained_references(40000))},
        {"27 levels of doubled references", hostile::packet(kLogin, hostile::doubled_references(27))},
        {"5,000 calls in one request", hostile::packet(kLevelUp, small, 5000)},
    };
    // Refused as malformed, or as larger than any report before the decoder sees it.
    for (const auto& k : cases) {
        int status = c->post(k.body).httpStatus;
        EXPECT_TRUE(status == 400 || status == 413) << k.what << ": " << status;
    }
    rt::log::setLevel(rt::log::Level::Info);
    // The same client then registers as usual, which shows that the host still serves after the
    // refusals.
    EXPECT_EQ(registerPlayer(*c, "ann").message(), "Successfully inserted");
}

TEST_P(LimitsTest, ANewRoundClosesTheOpenOneOfThatGameUnpaid) {
    auto c = client();
    registerPlayer(*c, "ann");
    rt::Value first = startSolitaire(*c)["roundId"];
    rt::Value second = startSolitaire(*c)["roundId"];
    EXPECT_EQ(runOut(*c, first).message(), "Round Not Found");
    // 5000 at registration less two stakes of 100: the abandoned round gave nothing back, or this
    // would be 4900.
    EXPECT_EQ(coins(), 4800);
    EXPECT_EQ(runOut(*c, second).message(), "solitaire_gamePlayComplete");

    AmfAnswer g = c->call(kAbStart, Record{{"userName", "ann"}});
    AbReports r = honest_round(rt::to_text(g["manpattanGameId"]), dealSeed(g["manpattanGameId"]), 1, 100, 100);
    ASSERT_EQ(c->call(kAbDeal, r.joker).message(), "1");
    std::int64_t staked = coins();
    // Starting again abandons the round already dealt, so its winning report, honest as it is,
    // answers "0" and pays nothing.
    c->call(kAbStart, Record{{"userName", "ann"}});
    EXPECT_EQ(c->call(kAbDeal, r.win).message(), "0");
    EXPECT_EQ(coins(), staked);
    // The one round left is the Andar Bahar game just started; the others are abandoned, abandoned
    // and incomplete.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM rounds WHERE state NOT IN ('abandoned', 'incomplete', 'settled')")[0], "1");
}

TEST_P(LimitsTest, ARoundTakesAtMostTheFoundationReportsAnHonestRoundSendsAndShortTexts) {
    auto c = client();
    registerPlayer(*c, "ann");
    rt::Value round = startSolitaire(*c)["roundId"];
    Record piles{{"foundation1", "1HEART"}, {"foundation2", "0"}, {"foundation3", "0"},
                 {"foundation4", "0"},      {"openCard", 9},      {"roundId", round},
                 {"name", "ann"},           {"moves", 4},         {"time", 9}};
    // ASSERT stops at the first refusal, so exactly kFoundationReports go through before the one
    // more that is turned down. The record stays the same throughout, so the count alone makes the
    // difference.
    for (int i = 0; i < solitaire::Round::kFoundationReports; ++i)
        ASSERT_EQ(c->call(kPiles, piles).message(), "Piles Successfully Updated") << i;
    EXPECT_EQ(c->call(kPiles, piles).message(), "Piles Not Updated");

    // A new round has its count at zero, so the refusal that follows comes from the 1000-character
    // text.
    rt::Value next = startSolitaire(*c)["roundId"];
    piles.set("roundId", next).set("foundation2", std::string(1000, 'x'));
    AmfAnswer big = c->call(kPiles, piles);
    EXPECT_TRUE(big.fault);
    EXPECT_EQ(rt::to_text(big["faultCode"]), "BadRequest");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM piles WHERE round_id = '" + rt::to_text(next) + "'")[0], "0");
}

TEST_P(LimitsTest, APayoutPastTheHouseMaximumIsAFailureNeverASuccess) {
    auto c = client();
    registerPlayer(*c, "ann");
    AmfAnswer g = c->call(kAbStart, Record{{"userName", "ann"}});
    AbReports ab = honest_round(rt::to_text(g["manpattanGameId"]), dealSeed(g["manpattanGameId"]), 1, 1000, 1000);
    ASSERT_EQ(c->call(kAbDeal, ab.joker).message(), "1");
    ASSERT_EQ(post_stake(server->baseUrl(), "ann", "limit-1", "bet", 1000), 200);
    // Leaves room for 10 coins, so that a win on stakes of 1000 has to pass the maximum.
    std::int64_t top = web::house::kMaxBalance - 10;
    auto db = web::open_storage(config);
    // Put near the top with a ledger row of its own, so that the ledger still adds up.
    db->exec("INSERT INTO ledger (player_id, delta, balance_after, reason, ref, at) "
             "SELECT id, ? - coins, ?, 'test', '', 0 FROM players WHERE name = 'ann'",
             {top, top});
    db->exec("UPDATE players SET coins = ? WHERE name = 'ann'", {top});

    AmfAnswer won = c->call(kAbDeal, ab.win);
    EXPECT_TRUE(won.fault);
    EXPECT_EQ(rt::to_text(won["faultCode"]), "BalanceLimit");
    // The room server's report of a hand that would pass it is refused, not booked (it waits
    // as a dead letter there).
    EXPECT_EQ(post_hand_report(server->baseUrl(), hand_json("ann", "limit-1", 1000, 1000, 2000)), 422);
    EXPECT_EQ(coins(), top);  // nothing paid, nothing settled
    // The failed payout left the Andar Bahar round open as well.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM rounds WHERE state IN ('dealt', 'bet')")[0], "1");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM dealer_hands")[0], "0");

    EXPECT_TRUE(
        c->call(kBlackjack, Record{{"userName", "ann"}, {"bet", bj::kBet.max + 1.0}, {"type", "bet"}}).fault);
}

INSTANTIATE_TEST_SUITE_P(Storage, LimitsTest, ::testing::Values("sqlite", "postgres"));

TEST(NameMigration, PlayersOfAnOlderDatabaseGetKeysAndKeepSigningIn) {
    TempDir d;
    web::WebConfig config = test_web_config(d.path());
    // SQLite creates a missing file but not its directory, and the host has not run yet to make
    // one.
    std::filesystem::create_directories(config.dataDir);
    {
        // The players table as it was before names had a key, with two names that differ in case.
        sqlite3* db = nullptr;
        sqlite3_open((config.dataDir / "orvanta.db").c_str(), &db);
        const char* old =
            "CREATE TABLE players (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, pass_hash TEXT, fb_id TEXT "
            "UNIQUE, email TEXT, avatar TEXT, gender TEXT, coins INTEGER NOT NULL CHECK (coins >= 0), gold INTEGER "
            "NOT NULL DEFAULT 0 CHECK (gold >= 0), xp INTEGER NOT NULL DEFAULT 0, level INTEGER NOT NULL DEFAULT 1, "
            "bonus_streak INTEGER NOT NULL DEFAULT 0, last_bonus_day INTEGER, promo_given INTEGER NOT NULL DEFAULT 0, "
            "created_at INTEGER NOT NULL);"
            "INSERT INTO players (name, coins, created_at) VALUES ('Ann', 0, 0), ('ann', 0, 0), ('Bob', 0, 0);";
        ASSERT_EQ(sqlite3_exec(db, old, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    auto server = start_web_host(config);
    // Lowest id first: 'Ann' takes the key 'ann', so the later 'ann' has to get another.
    auto rows = sql_rows(config.dataDir / "orvanta.db", "SELECT name, name_key FROM players ORDER BY id");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "Ann|ann");
    EXPECT_EQ(rows[2], "Bob|bob");
    EXPECT_NE(rows[1], "ann|ann");  // the later twin keeps its name under a key of its own
    AmfClient c(server->baseUrl() + web::kGatewayPath);
    // "BOB" meets the migrated key 'bob', so the name counts as taken though its case differs from
    // the stored 'Bob'.
    EXPECT_EQ(c.call(kRegister, Record{{"userName", "BOB"}, {"pass", "x"}, {"type", "email"}}).message(),
              "UserName already Exists");
    // The first host goes before the second opens the same data directory.
    server.reset();
    auto again = start_web_host(config);  // a second start finds nothing left to do
    EXPECT_EQ(sql_rows(config.dataDir / "orvanta.db", "SELECT COUNT(*) FROM players WHERE name_key IS NULL")[0], "0");
}

}  // namespace

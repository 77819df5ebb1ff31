// The web host's verdicts on settled solitaire deals: worked out after the answer, kept once
// a round, none for a refused report, and a full queue turns rounds away instead of waiting.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "deal_verdicts.hpp"
#include "rules/solitaire/solver_uses.hpp"
#include "support/service_names.hpp"
#include "support/solitaire_reveals.hpp"
#include "support/web_fixture.hpp"

namespace {

using rt::Record;
using namespace svc;
using solitaire::Verdict;

/// The first draw-1 seed from 1 on with this verdict, and the solver's line for it. A small
/// budget: a deal it decides, the host's larger one decides the same way.
struct Deal {
    std::uint64_t seed = 0;
    std::string line;
};
Deal first_deal(Verdict::Kind kind) {
    solitaire::Solver solver({50'000, std::chrono::seconds(5)});
    for (std::uint64_t seed = 1; seed < 2000; ++seed) {
        Verdict v = solver.solve(solitaire::deal_of(seed, 1));
        if (v.kind == kind) return Deal{seed, solitaire::line_text(v.line)};
    }
    ADD_FAILURE() << "no such deal among the first seeds";
    return {};
}

class DealVerdictsTest : public WebFixture {
protected:
    /// Plays a round of `deal` to its end: won with the solver's line, or left to time out.
    std::string play(AmfClient& c, const Deal& deal, bool won, const std::string& moves) {
        fixedSeed = deal.seed;
        AmfAnswer s = c.call(kPlay, Record{{"name", "ann"}, {"bet_money", 100}, {"game_id", "solitaire_1_card"}});
        std::string round = rt::to_text(s["roundId"]);
        reveal_each_step(moves, [&](const std::string& shown) {
            c.call(kReveal, Record{{"name", "ann"}, {"roundId", round}, {"round_moves", shown}});
        });
        clockOffset += 600;
        last = c.call(kComplete, Record{{"name", "ann"},
                                        {"status", won ? "complete" : "incomplete"},
                                        {"game_id", "solitaire_1_card"},
                                        {"roundId", round},
                                        {"time_finish", 0},
                                        {"round_moves", moves}})
                   .message();
        return round;
    }
    /// The round's stored verdict, waited for (the solver runs after the answer).
    std::string verdictOf(const std::string& round) {
        for (int i = 0; i < 400; ++i) {
            auto rows = sql("SELECT verdict FROM solitaire_deal_verdicts WHERE round_id = '" + round + "'");
            if (!rows.empty()) return rows[0];
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "none";
    }
    std::string last;
};

TEST_P(DealVerdictsTest, EachSettledRoundGetsItsDealsVerdictOnce) {
    auto c = client();
    registerPlayer(*c, "ann");
    Deal winnable = first_deal(Verdict::Kind::Winnable);
    Deal dead = first_deal(Verdict::Kind::NotWinnable);

    std::string refused = play(*c, winnable, true, "1a 1a");
    EXPECT_EQ(last, "Round Refused");
    std::string won = play(*c, winnable, true, winnable.line);
    EXPECT_EQ(last, "solitaire_gamePlayComplete");
    std::string lost = play(*c, dead, false, "");
    EXPECT_EQ(last, "solitaire_gamePlayComplete");

    EXPECT_EQ(verdictOf(won), "winnable");
    EXPECT_EQ(verdictOf(lost), "not winnable");
    // One worker takes the rounds in turn: the later ones are done, so a refused round would be too.
    EXPECT_TRUE(sql("SELECT verdict FROM solitaire_deal_verdicts WHERE round_id = '" + refused + "'").empty());

    auto db = web::open_storage(config);
    auto player = db->query("SELECT id FROM players WHERE name = 'ann'").at(0).integer(0);
    web::DealVerdicts::Tally t = web::DealVerdicts::tally(*db, player);
    EXPECT_EQ(t.winnable, 1);
    EXPECT_EQ(t.wonWinnable, 1);
    EXPECT_EQ(t.notWinnable, 1);

    // The player asks for the same tally; another player's is their own.
    AmfAnswer mine = c->call(kDealTally, Record{});
    EXPECT_EQ(mine.message(), "Deal Tally");
    EXPECT_EQ(rt::to_int(mine["winnable"]), 1);
    EXPECT_EQ(rt::to_int(mine["won_winnable"]), 1);
    EXPECT_EQ(rt::to_int(mine["not_winnable"]), 1);
    auto other = client();
    registerPlayer(*other, "bo");
    AmfAnswer theirs = other->call(kDealTally, Record{});
    EXPECT_EQ(rt::to_int(theirs["winnable"]), 0);
    EXPECT_EQ(rt::to_int(theirs["not_winnable"]), 0);
    EXPECT_NE(client()->call(kDealTally, Record{}).message(), "Deal Tally");  // no session, no tally
}

INSTANTIATE_TEST_SUITE_P(Storage, DealVerdictsTest, ::testing::Values("sqlite", "postgres"));

TEST(DealVerdictQueue, AFullQueueTurnsRoundsAwayAndAnUnknownRoundIsSkipped) {
    TempDir dir;
    auto db = web::open_sqlite((dir.path() / "v.db").string());
    web::DealVerdicts::Options none;
    none.queue = 0;
    EXPECT_FALSE(web::DealVerdicts(*db, none).submit("sol-1"));

    web::DealVerdicts one(*db, {});
    EXPECT_TRUE(one.submit("no-such-round"));
    one.drain();
    EXPECT_TRUE(db->query("SELECT * FROM solitaire_deal_verdicts").empty());
}

}  // namespace

// Commit, then reveal: rounds drawn from a player's committed seeds verify once the seed is
// revealed, a record changed in any part does not, the commitment shown before a round is the
// hash of the seed revealed after it, and no answer tells a seed before its rotation.
#include <gtest/gtest.h>

#include "fair/round_check.hpp"
#include "rules/fair/seeds.hpp"
#include "runtime/json_value.hpp"
#include "support/andar_bahar_reports.hpp"
#include "support/round_checkers.hpp"
#include "support/service_names.hpp"
#include "support/solitaire_reveals.hpp"
#include "support/solitaire_solver.hpp"
#include "support/web_fixture.hpp"

namespace {

using rt::Record;
using namespace svc;

class FairRoundsTest : public WebFixture {
protected:
    void SetUp() override {
        WebFixture::SetUp();
        if (IsSkipped()) return;
        // Rounds drawn from the players' seeds, not from a seed the test fixes.
        server.reset();
        config.roundSeed = nullptr;
        config.rotateEvery = rotateEvery;
        server = start_web_host(config);
        c = client();
        registerPlayer(*c, "ann");
    }
    /// Calls a service as ann and keeps the answer's text for the leak check.
    AmfAnswer call(const char* path, Record in) {
        in.set("userName", "ann").set("name", "ann");
        AmfAnswer a = c->call(path, in);
        answers.push_back(rt::to_json(a.body).dump());
        return a;
    }
    /// A won draw-1 round of 100 (the first deal the solver wins among the rounds started).
    void playWonSolitaire() {
        for (int tries = 0; tries < 40; ++tries) {
            AmfAnswer s = call(kPlay, Record{{"bet_money", 100}, {"game_id", "solitaire_1_card"}});
            ASSERT_EQ(s.message(), "solitaire_1_card Successfully Started");
            ++startedRounds;
            // The seed stays on the host: the test reads it where the host keeps it.
            std::string seed = sql("SELECT seed FROM solitaire_rounds WHERE round_id = '" + rt::to_text(s["roundId"]) + "'").at(0);
            std::string log = solver::won_round_log(std::stoull(seed), 1);
            if (log.empty()) continue;
            reveal_each_step(log, [&](const std::string& shown) {
                EXPECT_EQ(call(kReveal, Record{{"roundId", s["roundId"]}, {"round_moves", shown}}).message(), "Cards Revealed");
            });
            clockOffset += 300;
            AmfAnswer r = call(kComplete, Record{{"status", "complete"},
                                                 {"game_id", "solitaire_1_card"},
                                                 {"roundId", s["roundId"]},
                                                 {"time_finish", 5},
                                                 {"bonus_status", 0},
                                                 {"round_moves", log}});
            ASSERT_EQ(r.message(), "solitaire_gamePlayComplete");
            return;
        }
        FAIL() << "the solver won none of the deals";
    }
    /// Round `round` of Andar Bahar game `id` (a new game when empty); gives the game's id.
    std::string playAndarBahar(int andar, int bahar, std::string id = "", int round = 1) {
        if (id.empty()) {
            id = rt::to_text(call(kAbStart, Record{})["manpattanGameId"]);
            ++startedRounds;
        }
        AbReports ab = honest_round(id, dealSeed(id), round, andar, bahar);
        EXPECT_EQ(call(kAbDeal, ab.joker).message(), "1");
        EXPECT_EQ(call(kAbDeal, ab.win).message(), "1");
        return id;
    }
    std::vector<Record> rounds(const AmfAnswer& seeds) {
        std::vector<Record> out;
        for (const auto& r : seeds["rounds"].as_list()) out.push_back(r.as_record());
        return out;
    }
    std::int64_t rotateEvery = 100;
    int startedRounds = 0;
    std::unique_ptr<AmfClient> c;
    std::vector<std::string> answers;
};

TEST_P(FairRoundsTest, EachGamesRoundVerifiesOnceItsSeedIsRevealedAndItsCommitmentWasShownBefore) {
    AmfAnswer before = call(kSeeds, Record{});
    std::string shown = rt::to_text(before["commitment"]);
    ASSERT_EQ(shown.size(), 64u);
    EXPECT_EQ(before["counter"], rt::Value(0));
    ASSERT_EQ(call(kSetClientSeed, Record{{"clientSeed", "my-lucky-seed"}}).message(), "1");
    playWonSolitaire();
    playAndarBahar(500, 300);
    // Every other service answers too, for the check below that none tells the seed.
    call(kLogin, Record{{"pass", "5f4dcc3b5aa765d61d8327deb882cf99"}});
    call(kBonus, Record{{"day", 1}});
    call(kLevelUp, Record{{"xp", 30}});
    call(kBoard, Record{});
    call(kBlackjack, Record{{"type", "bet"}, {"bet", 100}});
    call("palvena/palvena_blackjack/roomTicket", Record{});
    AmfAnswer open = call(kPlay, Record{{"bet_money", 100}, {"game_id", "solitaire_3_card"}});
    call(kPiles, Record{{"roundId", open["roundId"]}, {"foundation1", "1"}, {"openCard", 1}, {"moves", 1}, {"time", 590}});
    clockOffset += 12 * 60;  // that round's clock runs out: it holds the seed back no longer

    AmfAnswer unrevealed = call(kSeeds, Record{});
    auto kept = rounds(unrevealed);
    ASSERT_EQ(kept.size(), 2u);
    for (const Record& r : kept) {
        EXPECT_EQ(rt::to_text(r.get("commitment")), shown);
        EXPECT_EQ(rt::to_text(r.get("clientSeed")), "my-lucky-seed");
        EXPECT_EQ(fair::check_round(r).verdict, fair::RoundCheck::Verdict::NotRevealed);
    }

    AmfAnswer rotated = call(kRotate, Record{});
    ASSERT_EQ(rotated.message(), "1");
    std::string revealed = rt::to_text(rotated["revealedSeed"]);
    EXPECT_EQ(rt::to_text(rotated["revealedCommitment"]), shown);
    EXPECT_EQ(fair::commitment_of(revealed), shown);
    EXPECT_NE(rt::to_text(rotated["commitment"]), shown);
    EXPECT_EQ(rotated["counter"], rt::Value(1));  // the open Andar Bahar game drew its next rounds' seed
    EXPECT_EQ(rt::to_text(rotated["clientSeed"]), "my-lucky-seed");  // kept across the rotation
    // Nothing answered before the rotation held the seed (or the sealed text the host keeps).
    for (std::size_t i = 0; i + 1 < answers.size(); ++i) EXPECT_EQ(answers[i].find(revealed), std::string::npos) << answers[i];
    for (const auto& row : sql("SELECT seed FROM server_seeds WHERE revealed_at IS NULL"))
        EXPECT_EQ(row.rfind("s1:", 0), 0u) << "an unrevealed seed is stored in the clear";

    std::map<std::string, int> counters;
    for (const Record& r : rounds(call(kSeeds, Record{}))) {
        fair::RoundCheck check = fair::check_round(r);
        EXPECT_EQ(check.verdict, fair::RoundCheck::Verdict::Verified) << fair::describe(check);
        counters[check.game] = rt::to_int(r.get("counter"));
    }
    // Every round started counts, the ones left unplayed on the way to a won deal too.
    EXPECT_EQ(counters["andarbahar"], startedRounds - 1);
    EXPECT_EQ(counters["solitaire_1_card"], startedRounds - 2);
    ASSERT_GT(answers.size(), 15u);
}

struct Tamper {
    const char* name;
    const char* game;  // "" for every game
    std::function<void(Record&)> change;
};

TEST_P(FairRoundsTest, AChangedSeedCounterLogOrPayoutIsSaidToBeAMismatch) {
    playWonSolitaire();
    playAndarBahar(0, 400);
    ASSERT_EQ(call(kRotate, Record{}).message(), "1");
    auto kept = rounds(call(kSeeds, Record{}));
    ASSERT_EQ(kept.size(), 2u);
    auto recorded = [](Record& r, const char* key, rt::Value v) {
        Record rec = r.get("recorded").as_record();
        rec.set(key, std::move(v));
        r.set("recorded", rec);
    };
    const Tamper cases[] = {
        {"another server seed", "", [](Record& r) { r.set("serverSeed", fair::new_server_seed()); }},
        {"another client seed", "", [](Record& r) { r.set("clientSeed", "someone-else"); }},
        {"the next counter", "", [](Record& r) { r.set("counter", rt::to_int(r.get("counter")) + 1); }},
        {"a move left out", "solitaire_1_card",
         [](Record& r) {
             std::string log = rt::to_text(r.get("log"));
             r.set("log", log.substr(0, log.rfind(' ')));
         }},
        {"other stakes", "andarbahar", [](Record& r) { r.set("log", "andar:400 bahar:0"); }},
        {"a bigger payout", "", [&](Record& r) { recorded(r, "payout", rt::to_int(r.get("recorded")["payout"]) + 100); }},
    };
    for (const Record& original : kept) {
        ASSERT_EQ(fair::check_round(original).verdict, fair::RoundCheck::Verdict::Verified);
        for (const auto& k : cases) {
            if (*k.game && rt::to_text(original.get("game")) != k.game) continue;
            SCOPED_TRACE(rt::to_text(original.get("game")) + ": " + k.name);
            Record r = original;
            k.change(r);
            fair::RoundCheck check = fair::check_round(r);
            EXPECT_NE(check.verdict, fair::RoundCheck::Verdict::Verified) << fair::describe(check);
            EXPECT_FALSE(check.summary() == "verified");
        }
    }
}

TEST_P(FairRoundsTest, TheReadmesCheckerAgreesWithOrvantaVerify) {
    playWonSolitaire();
    playAndarBahar(600, 0);
    auto pending = rounds(call(kSeeds, Record{}));
    ASSERT_EQ(call(kRotate, Record{}).message(), "1");
    auto kept = rounds(call(kSeeds, Record{}));
    ASSERT_EQ(kept.size(), 2u);
    // The rounds as recorded, then each changed in what both checkers recompute.
    std::vector<Record> all = {pending[0], kept[0], kept[1]};
    for (const Record& r : kept) {
        Record seed = r, client = r, counter = r;
        seed.set("serverSeed", fair::new_server_seed());
        client.set("clientSeed", "other");
        counter.set("counter", rt::to_int(r.get("counter")) + 1);
        all.insert(all.end(), {seed, client, counter});
    }
    auto verdicts = expect_checkers_agree(all, dir.path());
    EXPECT_EQ(verdicts, (std::vector<std::string>{"not revealed", "verified", "verified", "mismatch", "mismatch",
                                                  "mismatch", "mismatch", "mismatch", "mismatch"}));
}

TEST_P(FairRoundsTest, ARotationWaitsForStakesOnTheTable) {
    AmfAnswer s = call(kPlay, Record{{"bet_money", 100}, {"game_id", "solitaire_1_card"}});
    std::string shown = rt::to_text(call(kSeeds, Record{})["commitment"]);
    AmfAnswer refused = call(kRotate, Record{});
    EXPECT_EQ(refused.message(), "Round In Play");
    EXPECT_FALSE(refused["revealedSeed"].is_string());
    EXPECT_EQ(rt::to_text(call(kSeeds, Record{})["commitment"]), shown);
    // The round's clock has run out: it no longer holds the seed back, and it is closed.
    clockOffset += 12 * 60;
    EXPECT_EQ(call(kRotate, Record{}).message(), "1");
    EXPECT_EQ(call(kComplete, Record{{"status", "incomplete"},
                                     {"game_id", "solitaire_1_card"},
                                     {"roundId", s["roundId"]},
                                     {"round_moves", ""}})
                  .message(),
              "Round Not Found");
}

TEST_P(FairRoundsTest, AnAndarBaharGamePlaysOnAcrossARotationFromTheNewSeed) {
    std::string game = playAndarBahar(100, 100);
    std::string before = dealSeed(game);
    AmfAnswer rotated = call(kRotate, Record{});
    ASSERT_EQ(rotated.message(), "1");
    // The revealed seed no longer deals the game: its next round comes from the new one.
    EXPECT_NE(dealSeed(game), before);
    EXPECT_EQ(rotated["counter"], rt::Value(1));
    playAndarBahar(0, 200, game, 2);
    ASSERT_EQ(call(kRotate, Record{}).message(), "1");
    auto kept = rounds(call(kSeeds, Record{}));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_NE(rt::to_text(kept[0].get("commitment")), rt::to_text(kept[1].get("commitment")));
    for (const Record& r : kept) {
        fair::RoundCheck check = fair::check_round(r);
        EXPECT_EQ(check.verdict, fair::RoundCheck::Verdict::Verified) << fair::describe(check);
    }
}

class FairRotationTest : public FairRoundsTest {
protected:
    void SetUp() override {
        rotateEvery = 2;
        FairRoundsTest::SetUp();
    }
};

TEST_P(FairRotationTest, ASeedIsRotatedByItselfAfterItsRounds) {
    std::vector<std::string> commitments;
    for (int i = 0; i < 5; ++i) {
        AmfAnswer g = call(kAbStart, Record{});
        ASSERT_TRUE(g["manpattanGameId"].is_string());
        commitments.push_back(sql("SELECT commitment FROM round_seeds WHERE round_id = '" +
                                  rt::to_text(g["manpattanGameId"]) + "'")
                                  .at(0));
    }
    EXPECT_EQ(commitments[0], commitments[1]);
    EXPECT_NE(commitments[1], commitments[2]);
    EXPECT_EQ(commitments[2], commitments[3]);
    EXPECT_NE(commitments[3], commitments[4]);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM server_seeds WHERE revealed_at IS NOT NULL").at(0), "2");
}

TEST_P(FairRoundsTest, AClientSeedIsTakenOnlyInItsCharacters) {
    struct Case {
        std::string seed;
        bool taken;
    } cases[] = {{"a", true},          {"Lucky_7-x", true},         {std::string(64, 'z'), true},
                 {"", false},          {std::string(65, 'z'), false}, {"has:colon", false},
                 {"with space", false}, {"caf\xc3\xa9", false},      {"<b>", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.seed);
        std::string before = rt::to_text(call(kSeeds, Record{})["clientSeed"]);
        AmfAnswer a = call(kSetClientSeed, Record{{"clientSeed", k.seed}});
        EXPECT_EQ(a.message(), k.taken ? "1" : "Client Seed Refused");
        EXPECT_EQ(rt::to_text(call(kSeeds, Record{})["clientSeed"]), k.taken ? k.seed : before);
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, FairRoundsTest, ::testing::Values("sqlite", "postgres"));
INSTANTIATE_TEST_SUITE_P(Storage, FairRotationTest, ::testing::Values("sqlite", "postgres"));

}  // namespace

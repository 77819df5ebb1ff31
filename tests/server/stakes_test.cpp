// What a client can learn before its stakes are taken, and the stakes the host takes at all.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>

#include "rules/andar_bahar.hpp"
#include "rules/table_limits.hpp"
#include "support/service_names.hpp"
#include "support/web_fixture.hpp"

namespace {

using rt::Record;
using namespace svc;
namespace ab = rules::andar_bahar;

/// A client that keeps every answer it has had and, before each stake, bets the side a full
/// read of them predicts: any seed found anywhere in them deals the round; without one it
/// bets Bahar.
struct ReadingClient {
    // Answer bodies in the order they came. They are kept across rounds, so a seed heard once
    // would serve every later prediction.
    std::vector<rt::Value> heard;

    // Hands back its argument so a call can be wrapped in place. When given a temporary, the
    // reference is good only within that statement, so callers copy the answer or read its message
    // at once.
    const AmfAnswer& hear(const AmfAnswer& a) {
        heard.push_back(a.body);
        return a;
    }
    /// Every text in what was heard, at any depth.
    void texts(const rt::Value& v, const std::function<void(const std::string&)>& each) const {
        // Lists and records are walked recursively, so a seed nested inside another value is found
        // as well. Record keys are not visited, only their values.
        if (v.is_string()) each(v.as_string());
        if (v.is_list())
            for (const auto& x : v.as_list()) texts(x, each);
        if (v.is_record())
            for (const auto& [k, x] : v.as_record().fields()) texts(x, each);
    }
    // Plays out the given round from each seed found in the heard answers. If several texts are
    // seeds, the last one heard decides; if none is, the side stays Bahar.
    ab::Side predict(int round) const {
        ab::Side side = ab::Side::Bahar;
        for (const auto& v : heard)
            texts(v, [&](const std::string& t) {
                if (ab::is_seed(t)) side = ab::play_out(ab::round_deck(t, round)).winner();
            });
        return side;
    }
};

class StakesTest : public WebFixture {
protected:
    // Reads the balance from the database rather than from an answer, so a stake is checked
    // against what was stored. The player "ann" must already be registered, or there is no first
    // row.
    std::int64_t coins() { return std::stoll(sql("SELECT coins FROM players WHERE name = 'ann'")[0]); }
    // `q` is whatever follows FROM, including a WHERE clause. The count comes back as text, which
    // is why callers compare it with "0".
    std::string count(const std::string& q) { return sql("SELECT COUNT(*) FROM " + q)[0]; }
};

TEST_P(StakesTest, ReadingEveryAnswerBeforeTheStakesWinsNoMoreThanChance) {
    constexpr int kRounds = 200;
    // How often Bahar wins with this shuffle, from fresh seeds: the chance a blind bet has.
    int bahar = 0;
    constexpr int kSample = 4000;
    // Each sample uses a new seed and plays its first round, so the samples do not depend on one
    // another.
    for (int i = 0; i < kSample; ++i) bahar += ab::play_out(ab::round_deck(ab::new_seed(), 1)).winner() == ab::Side::Bahar;
    const double p = static_cast<double>(bahar) / kSample;
    // The range keeps the bound below meaningful. With p = 0.5 it is 200 * 0.52 + 4 * sqrt(50),
    // about 132 wins, and even at 0.58 it is about 148, while a reader knowing the seed would win
    // all 200.
    ASSERT_GT(p, 0.45);
    ASSERT_LT(p, 0.58);
    // Four standard deviations over what chance gives, and the sample's own error on top.
    const double bound = kRounds * (p + 0.02) + 4 * std::sqrt(kRounds * p * (1 - p));

    auto c = client();
    ReadingClient reader;
    reader.hear(registerPlayer(*c, "ann"));
    AmfAnswer g = reader.hear(c->call(
        kAbStart,
        Record{{"userName", "ann"}, {"message", "Give Round Id"}, {"gameName", "andharBahar"}, {"gameType", "multi"}}));
    const rt::Value id = g["manpattanGameId"];
    ASSERT_TRUE(id.is_string());
    // The test takes the seed through the fixture and never passes it to `reader`, whose
    // predictions must rest on answers alone.
    const std::string seed = dealSeed(id);
    // The reader is no stand-in: had any answer carried the seed, it would know every round.
    ReadingClient informed;
    // The seed is placed inside a record, as an answer could carry it, so this also exercises the
    // search through nested values.
    informed.heard.push_back(rt::Value(Record{{"seed", seed}}));
    for (int round = 1; round <= 20; ++round)
        ASSERT_EQ(informed.predict(round), ab::play_out(ab::round_deck(seed, round)).winner());

    int wins = 0;
    for (int round = 1; round <= kRounds; ++round) {
        // The side is chosen before the deal request is sent, so the cards of this round cannot
        // influence it.
        ab::Side side = reader.predict(round);
        bool onBahar = side == ab::Side::Bahar;
        // The whole 100 goes on the predicted side and 0 on the other, so the total agrees with
        // the two stakes.
        Record joker{{"userName", "ann"},
                     {"manpattanGameId", id},
                     {"status", "joker"},
                     {"andarBahar", onBahar ? "Andar-0~Bahar-100" : "Andar-100~Bahar-0"},
                     {"totalBet", 100},
                     {"round", round}};
        std::int64_t before = coins();
        AmfAnswer dealt = reader.hear(c->call(kAbDeal, joker));
        ASSERT_EQ(dealt.message(), "1") << round;
        ASSERT_EQ(coins(), before - 100) << round;  // the cards came only with the stake taken
        rt::List a, b;
        std::vector<std::string> cards;
        for (const auto& v : dealt["cards"].as_list()) cards.push_back(rt::to_text(v));
        // Rebuilds the deal from the joker and cards in the answer alone. The result sent next
        // therefore uses only what a client was shown, not the seed.
        ab::Deal deal = ab::play_out(ab::deck_dealing(rt::to_text(dealt["joker"]), cards));
        ASSERT_NE(deal.winner(), ab::Side::None) << round;
        bool won = deal.winner() == side;
        wins += won;
        for (const auto& x : deal.andarCodes()) a.push_back(x);
        for (const auto& x : deal.baharCodes()) b.push_back(x);
        // Starts from the stake request, so the game id, round and stakes stay the same and only
        // the status and result are added. A won stake of 100 reports 200, which includes the
        // stake itself.
        Record win = joker;
        win.set("status", "win")
            .set("joker", deal.joker())
            .set("winAmount", won ? 200 : 0)
            .set("loss", won ? "0" : "100")
            .set("andarCards", a)
            .set("baharCards", b);
        ASSERT_EQ(reader.hear(c->call(kAbDeal, win)).message(), "1") << round;
        // The answers to the result, the level-up and the leader board are heard too, so a seed
        // given away by any of them would show in the next round's bet.
        reader.hear(c->call(kLevelUp, Record{{"userName", "ann"}, {"xp", won ? 30 : 10}}));
        reader.hear(c->call(kBoard, Record{{"message", "Give LeaderBoard Details"}}));
    }
    // Only too many wins fail the test; an unlucky reader is no sign of a leak.
    EXPECT_LE(wins, bound) << "chance gives about " << kRounds * p;
    std::cout << "reader: " << wins << " of " << kRounds << " rounds won (Bahar wins " << p << " of rounds; bound "
              << bound << ")\n";
}

TEST_P(StakesTest, StakesOutsideTheTablesLimitsAreRefusedAndNothingIsTaken) {
    auto c = client();
    registerPlayer(*c, "ann");
    rt::Value game = c->call(kAbStart, Record{{"userName", "ann"}})["manpattanGameId"];
    struct Case {
        const char* what;
        const char* service;
        Record request;
        const char* refusal;
    };
    // The bet is passed as a value of any kind, so cases can send whole numbers, fractions and
    // text through the same request.
    auto solitaire = [](rt::Value bet) {
        return Record{{"name", "ann"}, {"game_type", "single"}, {"bet_money", bet}, {"status", "started"},
                      {"game_id", "solitaire_1_card"}};
    };
    // Stakes and total are separate arguments so that a case can make them disagree. The game id
    // is captured by reference, so `game` must outlive the calls.
    auto andar_bahar = [&](const std::string& stakes, rt::Value total) {
        return Record{{"userName", "ann"}, {"manpattanGameId", game}, {"status", "joker"},
                      {"andarBahar", stakes},  {"totalBet", total},        {"round", 1}};
    };
    const char* poor = "You Dont Have Enough Coins To Bet";
    // Where the sides can be added up, the total usually matches them, leaving one thing wrong.
    // For example, -100 and 200 make the stated 100, so only the negative side can cause that
    // refusal.
    const Case cases[] = {
        {"solitaire: below the table's 100", kPlay, solitaire(99), poor},
        {"solitaire: one coin", kPlay, solitaire(1), poor},
        {"solitaire: above the table's 1000", kPlay, solitaire(1010), poor},
        {"solitaire: the old house maximum", kPlay, solitaire(100'000'000), poor},
        {"solitaire: between the steps of 10", kPlay, solitaire(105), poor},
        {"solitaire: nothing", kPlay, solitaire(0), poor},
        {"solitaire: less than nothing", kPlay, solitaire(-500), poor},
        {"solitaire: a fraction", kPlay, solitaire(150.5), poor},
        {"solitaire: not a number", kPlay, solitaire("lots"), poor},
        {"solitaire: a bet with an exponent", kPlay, solitaire("1e3"), poor},
        {"solitaire: a bet after a space", kPlay, solitaire(" 1000"), poor},
        {"andar bahar: a coin a side", kAbDeal, andar_bahar("Andar-1~Bahar-1", 2), "2"},
        {"andar bahar: below a side's 100", kAbDeal, andar_bahar("Andar-50~Bahar-0", 50), "2"},
        {"andar bahar: above a side's 20000", kAbDeal, andar_bahar("Andar-0~Bahar-20100", 20100), "2"},
        {"andar bahar: between the steps of 100", kAbDeal, andar_bahar("Andar-150~Bahar-0", 150), "2"},
        {"andar bahar: nothing staked", kAbDeal, andar_bahar("Andar-0~Bahar-0", 0), "2"},
        {"andar bahar: a side below nothing", kAbDeal, andar_bahar("Andar--100~Bahar-200", 100), "2"},
        {"andar bahar: a total the sides do not make", kAbDeal, andar_bahar("Andar-100~Bahar-0", 900), "2"},
        {"andar bahar: stakes that are no stakes", kAbDeal, andar_bahar("Andar-x~Bahar-100", 100), "2"},
        {"andar bahar: a side after a space", kAbDeal, andar_bahar("Andar- 100~Bahar-0", 100), "2"},
        {"andar bahar: a side with a sign", kAbDeal, andar_bahar("Andar-+100~Bahar-0", 100), "2"},
    };
    for (const auto& k : cases) {
        AmfAnswer a = c->call(k.service, k.request);
        // A refusal is an ordinary answer with its own message, not a fault, even when the bet is
        // not a number.
        EXPECT_FALSE(a.fault) << k.what;
        EXPECT_EQ(a.message(), k.refusal) << k.what;
        // 5000 is the starting balance. Checking it after each case names the one that took coins,
        // instead of finding a shortfall at the end.
        EXPECT_EQ(coins(), 5000) << k.what;
    }
    // The balance alone would miss a stake taken and given back. No round opened and no ledger
    // entry beyond the starting coins shows that the refusals left nothing behind.
    EXPECT_EQ(count("rounds WHERE game LIKE 'solitaire%'"), "0");
    EXPECT_EQ(count("rounds WHERE state = 'dealt'"), "0");
    EXPECT_EQ(count("ledger WHERE reason != 'starting coins'"), "0");

    // The limits themselves are taken.
    EXPECT_EQ(c->call(kPlay, solitaire(static_cast<double>(rules::kSolitaireBet.min))).message(), "solitaire_1_card Successfully Started");
    EXPECT_EQ(c->call(kPlay, solitaire(static_cast<double>(rules::kSolitaireBet.max))).message(), "solitaire_1_card Successfully Started");
    // 190 lies off the hundreds but on a step of 10, the counterpart of the refused 105.
    EXPECT_EQ(c->call(kPlay, solitaire(190)).message(), "solitaire_1_card Successfully Started");
    // This is the same game and round 1 that the refused stakes named, so those refusals must not
    // have used the round up.
    EXPECT_EQ(c->call(kAbDeal, andar_bahar("Andar-100~Bahar-0", 100)).message(), "1");
    // Accepted stakes add up to 1390, leaving 3610.
    EXPECT_EQ(coins(), 5000 - 100 - 1000 - 190 - 100);
}

INSTANTIATE_TEST_SUITE_P(Storage, StakesTest, ::testing::Values("sqlite", "postgres"));

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "rules/andar_bahar.hpp"
#include "support/andar_bahar_model.hpp"
#include "rules/awards.hpp"

namespace ab = rules::andar_bahar;

namespace {

ab::Draw scripted(std::deque<double> draws) {
    auto d = std::make_shared<std::deque<double>>(std::move(draws));
    return [d] {
        double v = d->empty() ? 0 : d->front();
        if (!d->empty()) d->pop_front();
        return v;
    };
}

TEST(AndarBaharRules, PickIndexRoundsHalvesUp) {
    struct Case {
        double r;
        std::size_t n, index;
    } cases[] = {{0, 52, 0},      {0.999999, 52, 51}, {0.5, 3, 1}, {0.2499, 3, 0},
                 {0.25, 3, 1} /* 0.5 rounds up */, {0.75, 3, 2}, {0.7, 1, 0}, {0.9, 2, 1}};
    for (const auto& c : cases) EXPECT_EQ(ab::pick_index(c.r, c.n), c.index) << c.r << " of " << c.n;
}

TEST(AndarBaharRules, TheDeckAndItsShuffle) {
    auto deck = ab::fresh_deck();
    ASSERT_EQ(deck.size(), 52u);
    EXPECT_EQ(deck.front(), "spade_1");
    EXPECT_EQ(deck[13], "heart_1");
    EXPECT_EQ(deck.back(), "club_13");
    // Always the first remaining card: the order stays; always the last: it reverses.
    EXPECT_EQ(ab::shuffle(deck, scripted({})), deck);
    auto reversed = deck;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(ab::shuffle(deck, scripted(std::deque<double>(52, 0.9999))), reversed);
    // A middle draw from three cards takes the middle one.
    EXPECT_EQ(ab::shuffle({"a_1", "b_2", "c_3"}, scripted({0.5, 0, 0})),
              (std::vector<std::string>{"b_2", "a_1", "c_3"}));
}

TEST(AndarBaharRules, ARoundsDeckFollowsFromTheSeedAndItsNumberAlone) {
    const std::string seed(64, 'a');
    auto one = ab::round_deck(seed, 1);
    EXPECT_EQ(one, ab::round_deck(seed, 1));
    EXPECT_NE(one, ab::round_deck(seed, 2));
    EXPECT_NE(one, ab::round_deck(std::string(64, 'b'), 1));
    auto sorted = one, fresh = ab::fresh_deck();
    std::sort(sorted.begin(), sorted.end());
    std::sort(fresh.begin(), fresh.end());
    EXPECT_EQ(sorted, fresh);  // a permutation of the deck
    auto draw = ab::seeded_draws(seed, 1);
    for (int i = 0; i < 200; ++i) {
        double r = draw();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
    EXPECT_TRUE(ab::is_seed(ab::new_seed()));
    for (const char* bad : {"", "abc", "ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789"})
        EXPECT_FALSE(ab::is_seed(bad)) << bad;
}

TEST(AndarBaharRules, CardNamesRanksAndCodes) {
    struct Case {
        const char* name;
        int rank;
        const char* code;
    } cases[] = {{"spade_12", 12, "s12"}, {"heart_1", 1, "h1"}, {"diamond_10", 10, "d10"},
                 {"club_7", 7, "c7"},     {"club_14", 0, "c14"}, {"joker", 0, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(ab::rank_of(c.name), c.rank) << c.name;
        EXPECT_EQ(ab::code_of(c.name), c.code) << c.name;
    }
}

TEST(AndarBaharRules, TheDealAlternatesFromBaharUntilTheJokersRank) {
    struct Case {
        const char* what;
        std::vector<std::string> deck;  // dealt from its end
        ab::Side winner;
        std::vector<std::string> andar, bahar;
    } cases[] = {
        {"Bahar on the first card", {"spade_2", "heart_9", "club_9"}, ab::Side::Bahar, {}, {"h9"}},
        {"Andar on the second card", {"heart_7", "spade_3", "club_7"}, ab::Side::Andar, {"h7"}, {"s3"}},
        {"Bahar on the third", {"diamond_5", "spade_1", "heart_2", "club_5"}, ab::Side::Bahar, {"s1"}, {"h2", "d5"}},
    };
    for (const auto& c : cases) {
        ab::Deal deal(c.deck);
        auto joker = deal.next();
        EXPECT_EQ(joker.to, ab::Side::None) << c.what;
        EXPECT_EQ(deal.joker(), c.deck.back()) << c.what;
        auto first = deal.next();
        EXPECT_EQ(first.to, ab::Side::Bahar) << c.what;  // the first card after the joker
        while (!deal.over()) deal.next();
        EXPECT_EQ(deal.winner(), c.winner) << c.what;
        EXPECT_EQ(deal.andarCodes(), c.andar) << c.what;
        EXPECT_EQ(deal.baharCodes(), c.bahar) << c.what;
        EXPECT_TRUE(deal.next().card.empty()) << c.what;  // nothing after the match
    }
}

TEST(AndarBaharRules, EveryShuffledRoundEndsWithAMatchBeforeTheDeckRunsOut) {
    for (int round = 1; round <= 300; ++round) {
        ab::Deal d = ab::play_out(ab::round_deck(std::string(64, 'c'), round));
        ASSERT_NE(d.winner(), ab::Side::None) << round;
        ASSERT_LE(d.andarCodes().size() + d.baharCodes().size(), 49u) << round;
    }
}

// The model shares no code with the deal: the same shuffle, order and sides from it are the
// rules as told, not the code restated.
TEST(AndarBaharRules, RoundsDealAsTheModelOfTheRulesDeals) {
    for (int game = 0; game < 20; ++game) {
        std::string seed = rt::sha256_hex("game " + std::to_string(game));
        for (int round = 1; round <= 10; ++round) {
            ab::Deal d = ab::play_out(ab::round_deck(seed, round));
            model::AndarBaharRound m = model::deal_andar_bahar(seed, round);
            EXPECT_EQ(d.joker(), m.joker) << game << "/" << round;
            EXPECT_EQ(d.andarCodes(), m.andar) << game << "/" << round;
            EXPECT_EQ(d.baharCodes(), m.bahar) << game << "/" << round;
            EXPECT_EQ(d.winner() == ab::Side::Bahar, m.baharWon) << game << "/" << round;
        }
    }
}

}  // namespace

TEST(AndarBaharAward, OnlyStakesAtRiskEarnExperience) {
    struct Case {
        const char* what;
        std::int64_t won, lost, award;
    } cases[] = {
        {"the winning side only", 300, 0, 30},
        {"the losing side only", 0, 200, 10},
        {"both sides, more on the winner", 300, 200, 40},
        {"both sides, more on the loser", 100, 20000, 40},
        {"both sides alike: nothing at risk", 200, 200, 10},
        {"stakes the table does not take", 1, 1, 0},
        {"one side below the table's minimum", 50, 200, 10},
    };
    for (const auto& k : cases) EXPECT_EQ(rules::andar_bahar_award(k.won, k.lost), k.award) << k.what;
}

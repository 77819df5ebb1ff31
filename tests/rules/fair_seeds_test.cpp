// The README's worked example of the seed scheme, number for number: if one of these moves,
// the README (and everyone's own checker written from it) is wrong.
#include <gtest/gtest.h>

#include "rules/andar_bahar.hpp"
#include "rules/blackjack/shoe.hpp"
#include "rules/fair/seeds.hpp"
#include "rules/solitaire/round_random.hpp"
#include "rules/solitaire/table.hpp"
#include "runtime/sha256.hpp"

namespace {

const std::string kSeed = rt::sha256_hex("orvanta readme example");

TEST(FairSeeds, TheReadmesWorkedExampleHolds) {
    EXPECT_EQ(kSeed, "cc560c6f5eaa682bafdee8af92abe9f35064d6b3da5f013e479449231901ae94");
    EXPECT_EQ(fair::commitment_of(kSeed), "5c69bb9f0aa9c8b9d020f26c75e9cdcf9c728e54f6d68b097180709e96e5551d");
    std::string round3 = fair::round_randomness(kSeed, "lucky-seven", 3);
    EXPECT_EQ(round3, "705185d42a26856ee0579609b3c84200d61fe549e4be558fc0ddd8b435cd8ef6");
    EXPECT_EQ(fair::solitaire_seed(round3), 8093397151648220526ULL);
    solitaire::RoundRandom random(fair::solitaire_seed(round3));
    solitaire::Draw draw = [&random] { return random.next(); };
    auto deck = solitaire::Table::shuffle(solitaire::Table::deck(), draw);
    std::vector<std::string> top;
    for (std::size_t i = 0; i < 4; ++i) top.push_back(deck[i].type());
    EXPECT_EQ(top, (std::vector<std::string>{"card_4_10", "card_2_10", "card_3_8", "card_1_8"}));

    std::string round4 = fair::round_randomness(kSeed, "lucky-seven", 4);
    EXPECT_EQ(round4, "ed3d5ee8fa88f578d057bf230381a749a6a301ffb9bea672ad4333e9d908aecc");
    auto deal = rules::andar_bahar::play_out(rules::andar_bahar::round_deck(fair::andar_bahar_seed(round4), 1));
    EXPECT_EQ(deal.joker(), "spade_5");
    EXPECT_EQ(deal.dealt().size(), 14u);
    EXPECT_EQ(deal.dealt().back(), "heart_5");
    EXPECT_EQ(deal.winner(), rules::andar_bahar::Side::Andar);

    auto shoe = bj::seeded_shoe_order(kSeed, 1);
    EXPECT_EQ(shoe[0], (bj::Card{3, 4}));
    EXPECT_EQ(shoe[1], (bj::Card{2, 2}));
    EXPECT_EQ(shoe[2], (bj::Card{2, 10}));
}

TEST(FairSeeds, EveryPartOfTheRoundsNameChangesItsRandomness) {
    const std::string base = fair::round_randomness(kSeed, "lucky-seven", 3);
    EXPECT_NE(fair::round_randomness(rt::sha256_hex("another"), "lucky-seven", 3), base);
    EXPECT_NE(fair::round_randomness(kSeed, "lucky-seven", 4), base);
    EXPECT_NE(fair::round_randomness(kSeed, "lucky-seve", 3), base);
    // The ':' between them keeps "a:13" and "a1:3" apart, which is why no client seed holds one.
    EXPECT_NE(fair::round_randomness(kSeed, "a", 13), fair::round_randomness(kSeed, "a1", 3));
    EXPECT_FALSE(fair::is_client_seed("a1:3"));
}

TEST(FairSeeds, AShoeIsAShuffleOfWholeDecks) {
    for (int decks : {1, 6, 8}) {
        auto shoe = bj::seeded_shoe_order(kSeed, decks);
        ASSERT_EQ(shoe.size(), 52u * decks);
        std::map<std::pair<int, int>, int> seen;
        for (const auto& c : shoe) ++seen[{c.suit, c.rank}];
        EXPECT_EQ(seen.size(), 52u);
        for (const auto& [card, n] : seen) EXPECT_EQ(n, decks);
    }
    EXPECT_NE(bj::seeded_shoe_order(kSeed, 6), bj::seeded_shoe_order(fair::new_server_seed(), 6));
}

}  // namespace

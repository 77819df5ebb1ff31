/*
 * Checks how a solitaire deal is shuffled, laid out, turned face-up and given its star, and how
 * named lists map to spots and kinds. Scripted random draws make each deal predictable: the
 * shuffle takes 52 of them and the star the next. A deal fills the lists at once, but faces and
 * input change only as the runtime's frames advance, so tests look at the lists first and then let
 * the screen settle. The layout test starts from a hand-made position instead.
 */
#include "MiniGame/Solitare/StaticLogic.hpp"
#include "solitaire_fixture.hpp"

namespace {

class DealTest : public SolitaireTest {
protected:
    /// A deal whose shuffle keeps the built order (every draw 0) and whose star draw is `star`.
    void dealWith(double star) {
        // The star's draw must come after exactly 52 shuffle draws; one more or fewer and the
        // shuffle and star would read each other's numbers.
        std::deque<double> draws(52, 0.0);
        draws.push_back(star);
        runtime->setRandom(std::make_unique<rt::ScriptedRandom>(draws));
        open().setInitCards();
    }
    // Suits run in blocks of 13 with the king closing each block: 13 gives card_1_13, 14 gives
    // card_2_1 and 28 gives card_3_2.
    std::string built(int i) {  // the i-th (1-based) name of the built deck
        int suit = (i + 12) / 13, rank = i % 13 == 0 ? 13 : i % 13;
        return "card_" + std::to_string(suit) + "_" + std::to_string(rank);
    }
};

TEST_F(DealTest, DeckIsBuiltSuitBySuitAndShuffledByTheHalfUpIndexRule) {
    auto& s = open();
    runtime->setRandom(std::make_unique<rt::ScriptedRandom>(std::deque<double>(52, 0.0)));
    s.prepareCards();
    ASSERT_EQ(s.soltaireCards.size(), 52u);
    EXPECT_EQ(s.soltaireCards[0], "card_1_1");
    EXPECT_EQ(s.soltaireCards[12], "card_1_13");
    EXPECT_EQ(s.soltaireCards[13], "card_2_1");
    EXPECT_EQ(s.soltaireCards[51], "card_4_13");

    // n = 3, r = 0.25: round(0.5) = 1; n = 2, r = 0.5: round(0.5) = 1; then the last one.
    s.soltaireCards = {"a", "b", "c"};
    // The drawn index is r * (n - 1) rounded half up, where n counts the cards left. Index 1 takes
    // "b" from a, b, c, then index 1 takes "c" from a, c, leaving "a".
    runtime->setRandom(std::make_unique<rt::ScriptedRandom>(std::deque<double>{0.25, 0.5, 0.9}));
    s.setRan();
    EXPECT_EQ(s.soltaireCards, (std::vector<std::string>{"b", "c", "a"}));
    // r just under 1 picks the last; r = 0.49 / (n - 1) rounds down.
    s.soltaireCards = {"a", "b", "c", "d", "e"};
    // 0.999 * 4 rounds to 4 and takes "e"; 0.49 / 3 * 3 rounds to 0 and takes "a". The script
    // holds three draws for five cards, and the expected order has the remaining picks take the
    // first card too.
    runtime->setRandom(std::make_unique<rt::ScriptedRandom>(std::deque<double>{0.999, 0.49 / 3, 0.0}));
    s.setRan();
    EXPECT_EQ(s.soltaireCards, (std::vector<std::string>{"e", "a", "b", "c", "d"}));
}

TEST_F(DealTest, PilesStockAndFacesAfterTheDeal) {
    dealWith(0.99);
    for (int p = 1; p <= 7; ++p)
        EXPECT_EQ(list("piles" + std::to_string(p) + "Arr").size(), static_cast<std::size_t>(p));
    EXPECT_EQ(list("deckClosedArr").size(), 24u);
    EXPECT_TRUE(list("deckOpenedArr").empty());
    for (int f = 1; f <= 4; ++f) EXPECT_TRUE(list("complete" + std::to_string(f) + "Arr").empty());
    EXPECT_EQ(types("piles1Arr"), (std::vector<std::string>{built(1)}));
    EXPECT_EQ(types("piles2Arr"), (std::vector<std::string>{built(2), built(3)}));
    // Piles 1 to 6 use 1 + 2 + ... + 6 = 21 cards, so pile 7 holds cards 22 to 28 and the stock
    // holds 29 to 52.
    EXPECT_EQ(list("piles7Arr").front()->type, built(22));
    EXPECT_EQ(list("piles7Arr").back()->type, built(28));
    EXPECT_EQ(list("deckClosedArr").back()->type, built(52));
    EXPECT_FALSE(screen->inputEnabled());
    settle(3000);
    for (int p = 1; p <= 7; ++p) {
        auto& pile = list("piles" + std::to_string(p) + "Arr");
        for (std::size_t k = 0; k < pile.size(); ++k)
            EXPECT_EQ(pile[k]->isOpen(), k + 1 == pile.size()) << p << "/" << k;
        rt::Element& spot = screen->getMcFromArrStr("piles" + std::to_string(p) + "Arr");
        // Every card under the top one is face-down and adds 10, so pile 7's top card rests 60
        // below its spot.
        EXPECT_EQ(pile.back()->y, spot.y + 10.0 * (p - 1));
        EXPECT_EQ(pile.back()->x, spot.x);
    }
    for (auto& c : list("deckClosedArr")) EXPECT_FALSE(c->isOpen());
    EXPECT_EQ(runtime->sound().played().front().name, "card_arrange");
    EXPECT_EQ(runtime->sound().played().front().times, 12);
    int flips = 0;  // each pile's top card is heard turning up
    for (const auto& p : runtime->sound().played()) flips += p.name == "card_flip";
    EXPECT_EQ(flips, 7);
}

TEST_F(DealTest, InputComesBackSixtyFramesAfterTheDeal) {
    dealWith(0.99);
    runtime->advanceFrames(59);
    EXPECT_FALSE(screen->inputEnabled());
    runtime->advanceFrames(1);
    EXPECT_TRUE(screen->inputEnabled());
}

TEST_F(DealTest, StarGoesToTheFirstNonTopCardAfterTheThreshold) {
    struct Case {
        double r;
        int index;  // -1: no star
    } cases[] = {{4.5 / 27, 6},   {0.0, 3},        {1.5 / 27, 3},  {25.5 / 27, -1},
                 {26.5 / 27, -1}, {10.5 / 27, 12}, {13.5 / 27, 15}};
    for (const auto& c : cases) {
        // Renews the fixture by hand so each case deals on a fresh screen; the framework's own
        // SetUp and TearDown still pair up around the loop.
        TearDown();
        SetUp();
        dealWith(c.r);
        EXPECT_EQ(screen->starIndex(), c.index) << "r=" << c.r;
        int stars = 0;
        for (int p = 1; p <= 7; ++p)
            for (auto& card : list("piles" + std::to_string(p) + "Arr")) stars += card->isStarCard();
        EXPECT_EQ(stars, c.index < 0 ? 0 : 1);
    }
}

TEST_F(DealTest, LayoutRuleCountsFaceUpAndFaceDownCards) {
    // The 7H goes onto the 8S and the ace to the first foundation. One face-down and two face-up
    // cards lie under the 7H, giving 10 + 30 + 30 = 70.
    auto& s = openAt({{"piles3Arr", {down("2C"), up("9H"), up("8S")}}, {"piles1Arr", {up("7H")}}, {"piles2Arr", {up("AC")}}});
    tapTop("piles1Arr");
    tapTop("piles2Arr");
    settle();
    // A card put on a pile rests 10 below each face-down card and 30 below each face-up one;
    // a foundation's card rests on its spot.
    rt::Element& spot = s.getMcFromArrStr("piles3Arr");
    ASSERT_EQ(types("piles3Arr").back(), card("7H"));
    EXPECT_EQ(list("piles3Arr").back()->x, spot.x);
    EXPECT_EQ(list("piles3Arr").back()->y, spot.y + 70);
    rt::Element& found = s.getMcFromArrStr("complete1Arr");
    ASSERT_EQ(types("complete1Arr"), std::vector<std::string>{card("AC")});
    EXPECT_EQ(list("complete1Arr").back()->y, found.y);
    // An unknown name yields an element at 0, 0 and an empty list, rather than an error.
    rt::Element& none = s.getMcFromArrStr("nothing");
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    EXPECT_TRUE(s.getArr("nothing").empty());
}

TEST(StaticLogicTest, KindsOfTheThirteenLists) {
    auto& l = StaticLogic::base();
    EXPECT_EQ(l.getSortCardType("piles1Arr"), "piles");
    EXPECT_EQ(l.getSortCardType("piles7Arr"), "piles");
    EXPECT_EQ(l.getSortCardType("complete4Arr"), "completeBase");
    EXPECT_EQ(l.getSortCardType("deckClosedArr"), "closedDeck");
    EXPECT_EQ(l.getSortCardType("deckOpenedArr"), "openDeck");
    // Near misses, with numbers just outside 1 to 7 or 1 to 4, no number, or a cut-off ending, all
    // give an empty kind.
    for (const char* other : {"piles8Arr", "piles0Arr", "complete5Arr", "pilesArr", "", "piles1Ar"})
        EXPECT_EQ(l.getSortCardType(other), "") << other;
}

TEST_F(DealTest, ATapOnTheStocksFaceDownTopCardReachesTheStockSpot) {
    dealWith(0.99);
    settle(3000);
    // The tap is aimed at the card's position, yet the stock spot must receive it and turn one
    // card over to the open deck.
    auto got = runtime->input().tap({list("deckClosedArr").back()->x, list("deckClosedArr").back()->y});
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->name, "getMore_mc");
    EXPECT_EQ(list("deckOpenedArr").size(), 1u);
}

}  // namespace

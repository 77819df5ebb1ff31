// Taps on cards that are still moving, and rapid play: the table must never lose track of
// where a card lies or let an illegal sequence form.

#include <random>

#include "solitaire_fixture.hpp"

namespace {

using Position = std::map<std::string, std::vector<GameScreen::Placed>>;

// Two tools for the tests below: faults inspects the whole table at one moment, and playRapidly
// makes seeded taps and calls it after each one.
class InFlightTest : public SolitaireTest {
protected:
    /// What is wrong with the table: cards away from the resting place of the list that holds
    /// them, and lists that no legal play could build. Empty when all is well.
    std::vector<std::string> faults(bool positions) {
        // Each fault becomes one line of text, so a test that compares the result with an empty
        // vector prints every fault when it fails.
        std::vector<std::string> out;
        auto say = [&](const std::string& list, const CardBase& c, const std::string& what) {
            out.push_back(list + " " + c.type + ": " + what);
        };
        for (const auto& name : GameScreen::listNames()) {
            const auto& cards = list(name);
            const rt::Element& spot = screen->getMcFromArrStr(name);
            const bool pile = name.rfind("piles", 0) == 0, found = name.rfind("complete", 0) == 0;
            const bool waste = name == "deckOpenedArr";
            // The number of waste cards fanned out: the screen's limit, or all of them when the
            // waste holds fewer.
            const std::size_t shown = std::min<std::size_t>(cards.size(), screen->noOfOpenCardShow);
            double y = spot.y;
            for (std::size_t i = 0; i < cards.size(); ++i) {
                const CardBase& c = *cards[i];
                // Null for the bottom card, which has no neighbour to fit on; on a foundation it
                // has to be an ace instead.
                const CardBase* below = i ? cards[i - 1].get() : nullptr;
                // A card's own record of its list must match the list that really holds it.
                if (c.curPosArrName != name) say(name, c, "names " + c.curPosArrName);
                if (pile && below && below->isOpen() && !c.isOpen()) say(name, c, "face-down on a face-up card");
                // Order counts only between two face-up cards. One lying on a face-down card may
                // be anything, as the deal put it there.
                if (pile && below && below->isOpen() && c.isOpen() &&
                    !(below->oppositeColour(c) && below->cardNumber == c.cardNumber + 1))
                    say(name, c, "does not fit on " + below->type);
                if (found && (!c.isOpen() || (below ? below->cardSet != c.cardSet ||
                                                          below->cardNumber + 1 != c.cardNumber
                                                    : c.cardNumber != 1)))
                    say(name, c, "out of sequence");
                if (name == "deckClosedArr" && c.isOpen()) say(name, c, "face up in the stock");
                if (waste && !c.isOpen()) say(name, c, "face down in the waste");
                // While cards slide only the rules above can be checked, so the resting places are
                // left for calls made after the table has settled.
                if (!positions) continue;
                rt::Point rest{spot.x, spot.y};
                if (pile) rest.y = y;
                std::size_t fromTop = cards.size() - i;  // 1 for the top card
                if (waste) {
                    // Cards beneath the fan are passed over, so their positions are not checked.
                    if (fromTop > shown) continue;  // hidden under the fan
                    // With three cards shown, the distances from the top 3, 2 and 1 give offsets
                    // of 0, 30 and 60, the top card lying lowest.
                    rest.y = spot.y + static_cast<double>(shown - fromTop) * 30;
                }
                // Both the place where the card is and the place it is meant to rest must match
                // exactly, so a slide may not stop a fraction short.
                if (c.x != rest.x || c.y != rest.y || c.finalPosX != rest.x || c.finalPosY != rest.y)
                    say(name, c,
                        "at (" + std::to_string(c.x) + "," + std::to_string(c.y) + "), rests at (" +
                            std::to_string(rest.x) + "," + std::to_string(rest.y) + ")");
                // Used for piles: two face-down cards and then two face-up ones rest at 0, 10, 20
                // and 50 below the pile's spot.
                y += c.isOpen() ? 30 : 10;
            }
        }
        return out;
    }

    /// Taps like an impatient player: cards (often while they still move), the stock, undo
    /// and the felt, 0 to 400 ms apart.
    void playRapidly(std::uint32_t seed, int taps) {
        // This generator's sequence is fixed by the C++ standard and is used with plain
        // remainders, so a failing seed makes the same choices on every platform.
        std::mt19937 rng(seed);
        for (int i = 0; i < taps; ++i) {
            // Of the 20 values, 0 to 2 tap the stock, 3 and 4 undo, 5 taps anywhere on the felt,
            // and the other 14 tap a card.
            int what = static_cast<int>(rng() % 20);
            if (what < 3) {
                tapStock();
            } else if (what < 5) {
                tap("undo_mc");
            } else if (what < 6) {
                runtime->input().tap({static_cast<double>(rng() % 800), static_cast<double>(rng() % 480)});
            } else {
                // Any visible face-up card may be picked, even one covered in its pile, already
                // home on a foundation or still sliding.
                std::vector<std::shared_ptr<CardBase>> up;
                for (const auto& name : GameScreen::listNames())
                    for (const auto& c : list(name))
                        if (c->isOpen() && c->visible) up.push_back(c);
                if (!up.empty()) tapCard(*up[rng() % up.size()]);
            }
            // Checked before the clock moves on, so an illegal list is caught at the tap that made
            // it. The fatal check leaves only this helper; the calling test carries on with its
            // own checks.
            auto illegal = faults(false);
            ASSERT_EQ(illegal, std::vector<std::string>{}) << "after tap " << i;
            runtime->advance(static_cast<double>(rng() % 401));
        }
    }
};

TEST_F(InFlightTest, ACardTappedWhileUndoSlidesItBackStaysWithItsList) {
    openAt({{"piles1Arr", {down("2D"), up("7H")}}, {"piles3Arr", {up("8S")}}});
    auto seven = list("piles1Arr").back();
    tapCard(*seven);
    settle(500);
    ASSERT_EQ(seven->curPosArrName, "piles3Arr");
    tap("undo_mc");
    runtime->advance(100);  // on its way back, still over the eight
    tapCard(*seven);
    settle(1000);
    // Also proves that undo turned the deuce face down again: left face up, it would be reported
    // as a card the seven does not fit on.
    EXPECT_EQ(faults(true), std::vector<std::string>{});
    EXPECT_EQ(seven->curPosArrName, "piles1Arr");
}

TEST_F(InFlightTest, TwoQuickTapsOnOneCardLeaveItWhereItsListSays) {
    // The second tap comes while the first move still carries the card.
    for (double gap : {0.0, 33.0, 66.0, 150.0, 290.0}) {
        TearDown();
        SetUp();
        openAt({{"piles7Arr", {down("9D"), up("5C")}}, {"piles4Arr", {up("6H")}}, {"piles6Arr", {up("6D")}},
                {"piles2Arr", {up("4H")}}});
        auto five = list("piles7Arr").back();
        tapCard(*five);
        runtime->advance(gap);
        tapCard(*five);
        settle(1000);
        EXPECT_EQ(faults(true), std::vector<std::string>{}) << gap << " ms";
    }
}

TEST_F(InFlightTest, PlacingACardEndsTheSlideItStillHas) {
    openAt({{"piles1Arr", {up("7H")}}, {"piles3Arr", {up("8S")}}, {"piles5Arr", {up("8C")}}});
    auto seven = list("piles1Arr").back();
    tapCard(*seven);  // sliding to pile 3
    auto& three = list("piles3Arr");
    // Moves the seven on while its slide to pile 3 is still running. The card is already the last
    // of that list, hence the index.
    screen->swapCard(*seven, three, three.size() - 1, "piles5Arr", false);
    settle(1000);
    EXPECT_EQ(seven->curPosArrName, "piles5Arr");
    EXPECT_EQ(seven->x, seven->finalPosX);
    EXPECT_EQ(seven->y, seven->finalPosY);
    // A leftover slide would carry the card to pile 3, so its x is compared with pile 5's own spot
    // as well as with its recorded target.
    EXPECT_EQ(seven->x, screen->getMcFromArrStr("piles5Arr").x);
}

TEST_F(InFlightTest, RapidPlayKeepsEveryCardAtRestAndEveryListLegal) {
    for (int draw : {1, 3}) {
        TearDown();
        SetUp();
        open(draw).setInitCards();
        // The deal must finish before the first tap, so that the play starts from a table at rest.
        settle(3000);  // the deal
        playRapidly(draw == 1 ? 248u : 31u, 2500);
        settle(3000);
        EXPECT_EQ(faults(true), std::vector<std::string>{}) << "draw-" << draw;
        // A lost or doubled card could leave every list legal, so the whole deck is counted too.
        std::size_t cards = 0;
        for (const auto& name : GameScreen::listNames()) cards += list(name).size();
        EXPECT_EQ(cards, 52u) << "draw-" << draw;
        EXPECT_GT(moves(), 100) << "draw-" << draw;  // the play did get through to the table
    }
}

TEST_F(InFlightTest, TheWonGameOverCancelsAStockTapsPendingReEnable) {
    Position position;
    const char* suits = "DCHS";
    const char* ranks[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    for (int f = 0; f < 4; ++f) {
        auto& cards = position["complete" + std::to_string(f + 1) + "Arr"];
        // Three suits come home complete and spades stops at the queen. That makes 39 + 12 cards,
        // and the king of spades on the pile is the 52nd.
        for (int r = 0; r < (f == 3 ? 12 : 13); ++r) cards.push_back(up(std::string(ranks[r]) + suits[f]));
    }
    position["piles1Arr"] = {up("KS")};
    openAt(position);
    auto king = list("piles1Arr").back();
    tapCard(*king);
    ASSERT_EQ(king->curPosArrName, "complete4Arr");
    runtime->advance(700);
    tapStock();  // its re-enable would come 0.2 s after the game over
    runtime->advance(600);
    ASSERT_EQ(screen->gameOvers, 1);
    // Long enough for the stock tap's re-enable to have come, had the game over not cancelled it.
    settle(1000);
    EXPECT_FALSE(screen->inputEnabled());
    tapCard(*king);
    EXPECT_EQ(king->curPosArrName, "complete4Arr");
}

}  // namespace

#include "solitaire_fixture.hpp"

namespace {

class UndoTest : public SolitaireTest {
protected:
    void undo() { tap("undo_mc"); }
};

TEST_F(UndoTest, EmptyHistoryPlaysTheSoundAndChangesNothing) {
    openAt({{"piles1Arr", {up("5H")}}});
    runtime->sound().clearPlayed();
    undo();
    EXPECT_EQ(moves(), 0);
    ASSERT_EQ(runtime->sound().played().size(), 1u);
    EXPECT_EQ(runtime->sound().played()[0].name, "card");
}

TEST_F(UndoTest, AMoveAndItsUndoCountTwoAndPutTheTableBack) {
    // The face-down king keeps the auto-complete offer away (it would cover the table).
    openAt({{"piles1Arr", {down("2C"), up("7H")}}, {"piles2Arr", {up("8S")}}, {"piles7Arr", {down("KD")}}});
    tapTop("piles1Arr");
    settle();
    undo();
    settle();
    EXPECT_EQ(moves(), 2);
    EXPECT_EQ(types("piles1Arr"), (std::vector<std::string>{card("2C"), card("7H")}));
    EXPECT_FALSE(list("piles1Arr")[0]->isOpen());
    rt::Element& spot = screen->getMcFromArrStr("piles1Arr");
    EXPECT_EQ(list("piles1Arr")[1]->y, spot.y + 10);
    EXPECT_TRUE(screen->movementHistory.empty());
}

TEST_F(UndoTest, ADrawThreeOfTwoCardsGoesBackWithTheFirstTurnedOnTop) {
    openAt({{"deckClosedArr", {down("2C"), down("3C")}}}, 3);
    tapStock();
    settle();
    undo();
    settle();
    EXPECT_EQ(types("deckClosedArr"), (std::vector<std::string>{card("2C"), card("3C")}));
    EXPECT_TRUE(list("deckOpenedArr").empty());
    for (auto& c : list("deckClosedArr")) EXPECT_FALSE(c->isOpen());
}

TEST_F(UndoTest, UndoingARecycleRestoresTheWasteAndDrawingContinues) {
    openAt({{"deckClosedArr", {down("2S"), down("3S"), down("4S"), down("5S")}}});
    tapStock();
    settle(600);
    tapStock();
    settle(600);  // waste: 5S, 4S; stock: 2S, 3S
    auto wasteBefore = types("deckOpenedArr");
    auto stockBefore = types("deckClosedArr");
    tapStock();
    settle(600);
    tapStock();
    settle(600);
    tapStock();  // recycle all four
    settle(600);
    ASSERT_EQ(list("deckClosedArr").size(), 4u);
    undo();
    settle(600);
    EXPECT_EQ(types("deckOpenedArr"), (std::vector<std::string>{card("5S"), card("4S"), card("3S"), card("2S")}));
    (void)wasteBefore;
    (void)stockBefore;
    EXPECT_TRUE(list("deckClosedArr").empty());
    // After taking the recycle back the next tap recycles again, as the table demands.
    tapStock();
    settle(600);
    EXPECT_EQ(list("deckClosedArr").back()->type, card("5S"));
}

TEST_F(UndoTest, ARunReturnsOntoARefacedCardAtTheLayoutDistances) {
    openAt({{"piles1Arr", {down("2D"), down("3C"), up("9H"), up("8S"), up("7D")}}, {"piles2Arr", {up("10C")}}});
    tapCard(*list("piles1Arr")[2]);
    settle();
    ASSERT_EQ(list("piles1Arr").size(), 2u);
    ASSERT_TRUE(list("piles1Arr").back()->isOpen());
    undo();
    settle();
    rt::Element& spot = screen->getMcFromArrStr("piles1Arr");
    auto& pile = list("piles1Arr");
    ASSERT_EQ(pile.size(), 5u);
    EXPECT_FALSE(pile[1]->isOpen());
    EXPECT_EQ(pile[2]->y, spot.y + 20);
    EXPECT_EQ(pile[3]->y, spot.y + 50);
    EXPECT_EQ(pile[4]->y, spot.y + 80);
    EXPECT_EQ(types("piles2Arr"), (std::vector<std::string>{card("10C")}));
}

TEST_F(UndoTest, FoundationMovesGoBackToWhereTheyCameFrom) {
    openAt({{"piles1Arr", {down("5S"), up("2H")}},
            {"complete1Arr", {up("AH")}},
            {"complete3Arr", {up("AC")}},
            {"piles3Arr", {up("3S")}},
            {"piles7Arr", {down("KD")}}});  // keeps the auto-complete offer away
    tapTop("piles1Arr");  // 2H to foundation 1
    settle();
    ASSERT_EQ(list("complete1Arr").size(), 2u);
    undo();
    settle();
    EXPECT_EQ(list("piles1Arr").back()->type, card("2H"));
    EXPECT_FALSE(list("piles1Arr")[0]->isOpen());
    EXPECT_EQ(list("complete1Arr").size(), 1u);

    tapTop("complete3Arr");  // the ace alone moves to the next empty foundation
    settle();
    ASSERT_EQ(list("complete2Arr").size(), 1u);
    undo();
    settle();
    EXPECT_EQ(list("complete3Arr").size(), 1u);
    rt::Element& spot = screen->getMcFromArrStr("complete3Arr");
    EXPECT_EQ(list("complete3Arr").back()->y, spot.y);
}

// The star is laid bare once a round: an undo and the same move again open no second bonus
// game (the web host's clock grants one pause, and its replay one pick).
TEST_F(UndoTest, UndoingTheMoveThatExposedTheStarCardAndMakingItAgainOpensNoSecondBonusGame) {
    openAt({{"piles1Arr", {{card("2C"), false, true}, up("7H")}}, {"piles2Arr", {up("8S")}}, {"piles7Arr", {down("KD")}}});
    tapTop("piles1Arr");
    settle();
    undo();
    settle();
    EXPECT_FALSE(list("piles1Arr")[0]->isOpen());
    EXPECT_TRUE(list("piles1Arr")[0]->isStarCard());
    tapTop("piles1Arr");
    EXPECT_TRUE(list("piles1Arr")[0]->isOpen());
    EXPECT_EQ(screen->bonusStarts.size(), 1u);
}

TEST_F(UndoTest, AWasteCardComesBackFirstSixtyBelowThenOntoTheSpotInDrawOne) {
    openAt({{"deckOpenedArr", {up("4D"), up("5D"), up("9D")}}, {"piles4Arr", {up("10S")}}});
    tapTop("deckOpenedArr");
    settle();
    ASSERT_EQ(list("piles4Arr").size(), 2u);
    undo();
    rt::Element& spot = screen->getMcFromArrStr("deckOpenedArr");
    auto nine = list("deckOpenedArr").back();
    EXPECT_EQ(nine->type, card("9D"));
    EXPECT_EQ(nine->finalPosY, spot.y + 60);
    runtime->advance(350);
    EXPECT_EQ(nine->y, spot.y + 60);
    runtime->advance(400);
    EXPECT_EQ(nine->y, spot.y);
    EXPECT_TRUE(nine->mouseEnabled);
    EXPECT_FALSE(list("deckOpenedArr")[1]->visible);
}

}  // namespace

#include "solitaire_fixture.hpp"

namespace {

using Position = std::map<std::string, std::vector<GameScreen::Placed>>;

TEST_F(SolitaireTest, BestMoveOrderForATap) {
    struct Case {
        const char* what;
        Position position;
        std::string tapped;  // list whose top card (or `card` below) is tapped
        std::string card;    // a card within the list, when not its top
        std::string lands;   // where the tapped card ends up
    } cases[] = {
        {"king goes to the first empty pile other than its own",
         {{"piles3Arr", {down("2C"), up("KS")}}, {"piles1Arr", {up("5D")}}, {"piles2Arr", {}}},
         "piles3Arr",
         "",
         "piles2Arr"},
        {"a king alone at the bottom of its pile still moves",
         {{"piles1Arr", {up("KS")}}, {"piles2Arr", {up("5D")}}},
         "piles1Arr",
         "",
         "piles3Arr"},
        {"red seven goes to the first black eight",
         {{"piles1Arr", {up("7H")}}, {"piles2Arr", {up("8S")}}, {"piles5Arr", {up("8C")}}, {"piles3Arr", {up("2D")}}},
         "piles1Arr",
         "",
         "piles2Arr"},
        {"a red seven passes the red eight before it for the black one",
         {{"piles1Arr", {up("7H")}}, {"piles2Arr", {up("8D")}}, {"piles4Arr", {up("8S")}}},
         "piles1Arr",
         "",
         "piles4Arr"},
        {"a top card both accept goes to the foundation",
         {{"piles1Arr", {up("2H")}}, {"complete3Arr", {up("AH")}}, {"piles2Arr", {up("3S")}}},
         "piles1Arr",
         "",
         "complete3Arr"},
        {"with cards on it, it goes to the pile",
         {{"piles1Arr", {up("2H"), up("AC")}}, {"complete3Arr", {up("AH")}}, {"piles2Arr", {up("3S")}}},
         "piles1Arr",
         card("2H"),
         "piles2Arr"},
        {"an ace alone on foundation 1 moves to the next empty one",
         {{"complete1Arr", {up("AD")}}, {"piles1Arr", {up("5S")}}},
         "complete1Arr",
         "",
         "complete2Arr"},
        {"a foundation's top card can go back to the tableau",
         {{"complete1Arr", {up("AD"), up("2D")}}, {"piles4Arr", {up("3C")}}},
         "complete1Arr",
         "",
         "piles4Arr"},
        {"the waste's top card plays too",
         {{"deckOpenedArr", {up("QD")}}, {"piles6Arr", {down("4C"), up("KC")}}},
         "deckOpenedArr",
         "",
         "piles6Arr"},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        openAt(c.position);
        const auto& src = list(c.tapped);
        std::shared_ptr<CardBase> tapped = src.back();
        if (!c.card.empty())
            for (auto& k : src)
                if (k->type == c.card) tapped = k;
        tapCard(*tapped);
        EXPECT_EQ(tapped->curPosArrName, c.lands) << c.what;
        const auto& dest = list(c.lands);
        EXPECT_TRUE(std::find(dest.begin(), dest.end(), tapped) != dest.end()) << c.what;
        settle(500);
        EXPECT_EQ(tapped->x, tapped->finalPosX) << c.what;
        EXPECT_EQ(tapped->y, tapped->finalPosY) << c.what;
    }
}

TEST_F(SolitaireTest, ARunMovesTogetherBottomCardFirstAndLandsByTheLayoutRule) {
    openAt({{"piles1Arr", {down("4C"), up("9H"), up("8S"), up("7D")}}, {"piles2Arr", {down("2D"), up("10C")}}});
    tapCard(*list("piles1Arr")[1]);
    EXPECT_EQ(types("piles2Arr"),
              (std::vector<std::string>{card("2D"), card("10C"), card("9H"), card("8S"), card("7D")}));
    rt::Element& spot = screen->getMcFromArrStr("piles2Arr");
    EXPECT_EQ(list("piles2Arr")[2]->finalPosY, spot.y + 40);
    EXPECT_EQ(list("piles2Arr")[4]->finalPosY, spot.y + 100);
    ASSERT_EQ(screen->movementHistory.size(), 1u);
    const rt::Record& e = screen->movementHistory.back();
    EXPECT_EQ(e.get("action"), rt::Value("piles_piles"));
    EXPECT_EQ(e.get("totalCardMove"), rt::Value(3));
    EXPECT_EQ(e.get("openNewCard"), rt::Value(true));
    EXPECT_EQ(e.get("fromCardArrName"), rt::Value("piles1Arr"));
    EXPECT_EQ(e.get("toCardArrName"), rt::Value("piles2Arr"));
    EXPECT_TRUE(list("piles1Arr").back()->isOpen());  // the exposed card turns up
    EXPECT_EQ(moves(), 1);
    EXPECT_EQ(Globe::self().Move_Count, 1);
}

TEST_F(SolitaireTest, NoMoveShakesTheCardAndCountsNothing) {
    openAt({{"piles1Arr", {up("KS")}},
            {"piles2Arr", {up("5D")}},
            {"piles3Arr", {up("5C")}},
            {"piles4Arr", {up("5H")}},
            {"piles5Arr", {up("5S")}},
            {"piles6Arr", {up("6D")}},
            {"piles7Arr", {up("6C")}}});
    auto king = list("piles1Arr").back();
    tapCard(*king);
    EXPECT_EQ(king->curPosArrName, "piles1Arr");
    EXPECT_EQ(moves(), 0);
    runtime->advance(100);
    EXPECT_NEAR(king->x, king->finalPosX - 10, 0.5);
    runtime->advance(400);
    EXPECT_EQ(king->x, king->finalPosX);
    // Each tap plays "card" twice: on the release and on the click.
    int cards = 0;
    for (const auto& p : runtime->sound().played()) cards += p.name == "card";
    EXPECT_EQ(cards, 2);
}

TEST_F(SolitaireTest, ATableauCardTurningUpIsHeard) {
    struct Case {
        const char* what;
        Position position;
        bool undoToo;  // and the move is taken back (the card turns down again)
        int flips;
    } cases[] = {
        {"a move that lays a face-down card bare", {{"piles1Arr", {down("JD"), up("7H")}}, {"piles2Arr", {up("8S")}}}, false, 1},
        {"a move that leaves a face-up card on top", {{"piles1Arr", {up("9C"), up("7H")}}, {"piles2Arr", {up("8S")}}}, false, 0},
        {"a move that empties the pile", {{"piles1Arr", {up("7H")}}, {"piles2Arr", {up("8S")}}}, false, 0},
        {"taken back, the card turns down unheard", {{"piles1Arr", {down("JD"), up("7H")}}, {"piles2Arr", {up("8S")}}}, true, 1},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        openAt(c.position);
        runtime->sound().clearPlayed();
        tapTop("piles1Arr");
        settle(500);
        if (c.undoToo) {
            tap("undo_mc");
            settle(500);
        }
        int flips = 0;
        for (const auto& p : runtime->sound().played()) flips += p.name == "card_flip";
        EXPECT_EQ(flips, c.flips) << c.what;
    }
}

TEST_F(SolitaireTest, ATapOnACardStillSlidingFarFromItsPlaceDoesNothing) {
    openAt({{"piles1Arr", {up("7H")}}, {"piles2Arr", {up("8S")}}, {"piles3Arr", {up("8C")}}});
    auto seven = list("piles1Arr").back();
    tapCard(*seven);
    ASSERT_EQ(seven->curPosArrName, "piles2Arr");
    runtime->advanceFrames(1);  // still far from pile 2
    ASSERT_GT(std::fabs(seven->x - seven->finalPosX), 10);
    runtime->input().tap({seven->x, seven->y});
    EXPECT_EQ(seven->curPosArrName, "piles2Arr");
    EXPECT_EQ(moves(), 1);
}

TEST_F(SolitaireTest, StockDrawsOneOrThreeAndTheWasteFans) {
    openAt({{"deckClosedArr", {down("2C"), down("3C"), down("4C"), down("5C"), down("6C"), down("7C")}}}, 3);
    tapStock();
    settle();
    EXPECT_EQ(types("deckOpenedArr"), (std::vector<std::string>{card("7C"), card("6C"), card("5C")}));
    rt::Element& spot = screen->getMcFromArrStr("deckOpenedArr");
    EXPECT_EQ(list("deckOpenedArr")[0]->y, spot.y);
    EXPECT_EQ(list("deckOpenedArr")[1]->y, spot.y + 30);
    EXPECT_EQ(list("deckOpenedArr")[2]->y, spot.y + 60);
    EXPECT_FALSE(list("deckOpenedArr")[0]->mouseEnabled);
    EXPECT_FALSE(list("deckOpenedArr")[1]->mouseEnabled);
    EXPECT_TRUE(list("deckOpenedArr")[2]->mouseEnabled);
    EXPECT_EQ(screen->movementHistory.back().get("cardOpen"), rt::Value(3));
    tapStock();
    settle();
    auto& waste = list("deckOpenedArr");
    ASSERT_EQ(waste.size(), 6u);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(waste[static_cast<std::size_t>(i)]->visible);
    for (int i = 3; i < 6; ++i) EXPECT_TRUE(waste[static_cast<std::size_t>(i)]->visible);
    EXPECT_EQ(moves(), 2);
}

TEST_F(SolitaireTest, PlayingTheWasteTopBringsTheOlderCardsBackIntoTheFan) {
    openAt({{"deckOpenedArr", {up("9D"), up("8D"), up("7D"), up("6D"), up("5D"), up("2C")}}, {"piles1Arr", {up("3H")}}},
           3);
    rt::Element& spot = screen->getMcFromArrStr("deckOpenedArr");
    tapTop("deckOpenedArr");
    settle();
    auto& waste = list("deckOpenedArr");
    ASSERT_EQ(waste.size(), 5u);
    EXPECT_TRUE(waste[2]->visible);  // the fourth card from the old top is back, at the spot
    EXPECT_EQ(waste[2]->y, spot.y);
    EXPECT_EQ(waste[4]->y, spot.y + 60);
    EXPECT_FALSE(waste[1]->visible);
}

TEST_F(SolitaireTest, DrawOneTurnsOneAndATwoCardStockTurnsTwoInDrawThree) {
    openAt({{"deckClosedArr", {down("2C"), down("3C")}}}, 1);
    tapStock();
    EXPECT_EQ(list("deckOpenedArr").size(), 1u);
    EXPECT_EQ(screen->movementHistory.back().get("cardOpen"), rt::Value(1));
    TearDown();
    SetUp();
    openAt({{"deckClosedArr", {down("2C"), down("3C")}}}, 3);
    tapStock();
    EXPECT_EQ(list("deckOpenedArr").size(), 2u);
    EXPECT_EQ(screen->movementHistory.back().get("cardOpen"), rt::Value(2));
}

TEST_F(SolitaireTest, RecyclingGivesTheSameCardsInTheSameOrder) {
    std::vector<GameScreen::Placed> stock;
    for (const char* c : {"2S", "3S", "4S", "5S", "6S", "7S", "8S", "9S", "10S", "JS"}) stock.push_back(down(c));
    openAt({{"deckClosedArr", stock}});
    std::vector<std::string> first, second;
    for (int i = 0; i < 10; ++i) {
        tapStock();
        settle(600);
        first.push_back(list("deckOpenedArr").back()->type);
    }
    tapStock();  // recycle
    settle(600);
    EXPECT_EQ(list("deckClosedArr").size(), 10u);
    EXPECT_EQ(screen->movementHistory.back().get("action"), rt::Value("openDeckToCloseDeck"));
    for (int i = 0; i < 10; ++i) {
        tapStock();
        settle(600);
        second.push_back(list("deckOpenedArr").back()->type);
    }
    EXPECT_EQ(first, second);
    EXPECT_EQ(moves(), 21);
}

TEST_F(SolitaireTest, TappingAnEmptyStockWithAnEmptyWasteStillCountsARecycle) {
    openAt({{"piles1Arr", {up("5H")}}});
    tapStock();
    EXPECT_EQ(moves(), 1);
    EXPECT_EQ(screen->movementHistory.back().get("action"), rt::Value("openDeckToCloseDeck"));
    EXPECT_FALSE(screen->inputEnabled());  // half a second without input after a stock tap
    settle(600);
    EXPECT_TRUE(screen->inputEnabled());
}

TEST_F(SolitaireTest, BonusStatusAndExposedCardBookkeeping) {
    struct Case {
        const char* what;
        std::vector<GameScreen::Placed> source;
        bool opened;
        bool statusCleared;
    } cases[] = {
        {"moving off the only face-down card turns it up", {down("2C"), up("7H")}, true, false},
        {"leaving a face-up card on top forgets the bonus result", {down("2C"), up("JS"), up("7H")}, false, true},
        {"emptying the pile does neither", {up("7H")}, false, false},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        openAt({{"piles1Arr", c.source}, {"piles2Arr", {up("8S")}}});
        Globe::self().Bonus_Status = 1;
        tapTop("piles1Arr");
        const rt::Record& e = screen->movementHistory.back();
        EXPECT_EQ(e.get("openNewCard"), rt::Value(c.opened)) << c.what;
        EXPECT_EQ(Globe::self().Bonus_Status, c.statusCleared ? 0 : 1) << c.what;
    }
}

TEST_F(SolitaireTest, ExposingTheStarCardStartsTheBonusGameFirst) {
    openAt({{"piles1Arr", {{card("2C"), false, true}, up("7H")}}, {"piles2Arr", {up("8S")}}});
    tapTop("piles1Arr");
    EXPECT_EQ(screen->bonusStarts, (std::vector<std::string>{card("2C")}));
}

TEST_F(SolitaireTest, FillingTheLastFoundationCallsTheWonGameOverOneSecondLater) {
    std::vector<GameScreen::Placed> d, c, h, s;
    const char* ranks[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    for (int i = 0; i < 13; ++i) {
        d.push_back(up(std::string(ranks[i]) + "D"));
        c.push_back(up(std::string(ranks[i]) + "C"));
        h.push_back(up(std::string(ranks[i]) + "H"));
        if (i < 12) s.push_back(up(std::string(ranks[i]) + "S"));
    }
    openAt({{"complete1Arr", d},
            {"complete2Arr", c},
            {"complete3Arr", h},
            {"complete4Arr", s},
            {"piles1Arr", {up("KS")}}});
    tapTop("piles1Arr");
    EXPECT_EQ(list("complete4Arr").size(), 13u);
    runtime->advance(900);
    EXPECT_EQ(screen->gameOvers, 0);
    tap("undo_mc");  // refused: the won game over is on its way
    EXPECT_EQ(list("complete4Arr").size(), 13u);
    runtime->advance(200);
    EXPECT_EQ(screen->gameOvers, 1);
    EXPECT_TRUE(screen->lastWon);
}

}  // namespace

namespace {

TEST_F(SolitaireTest, ReleaseTestTakesTheFirstOverlappedTargetThatAccepts) {
    openAt({{"piles1Arr", {up("7H")}}, {"piles4Arr", {up("8S")}}, {"complete2Arr", {}}, {"piles6Arr", {up("AD")}}});
    auto seven = list("piles1Arr").back();
    // At rest nothing else lies under it.
    EXPECT_EQ(screen->isHitMatchWithCard(*seven), "");
    // Held over pile 4's top card, which takes it.
    seven->x = list("piles4Arr").back()->x;
    seven->y = list("piles4Arr").back()->y + 20;
    EXPECT_EQ(screen->isHitMatchWithCard(*seven), "piles4Arr");
    // An ace over an empty foundation spot.
    auto ace = list("piles6Arr").back();
    rt::Element& spot = screen->getMcFromArrStr("complete2Arr");
    ace->x = spot.x;
    ace->y = spot.y;
    EXPECT_EQ(screen->isHitMatchWithCard(*ace), "complete2Arr");
}

}  // namespace

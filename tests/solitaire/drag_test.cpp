// Dragging cards, with the setting on: where a drop lands, what goes back, that a drag's move is
// the move a tap makes (log, history, count), and that the table plays by taps alone when the
// setting is off.

#include "solitaire_fixture.hpp"

namespace {

using Position = std::map<std::string, std::vector<GameScreen::Placed>>;

// Positions name only the lists that hold cards, bottom card first, so the last entry is the top
// card. The tests count on every pile or foundation left out of a position being empty.
class DragTest : public SolitaireTest {
protected:
    // The setting is written before the table opens, so the screen starts with dragging already
    // on. A test of the table that plays by taps alone calls openAt directly.
    TestScreen& openDragging(const Position& position, int draw = 1) {
        runtime->settings().set("solitaire_drag", "on");
        return openAt(position, draw);
    }
    // Finds a card by its short name: card() turns a name such as 7H into the type string the
    // cards carry. The list must hold at least one card, since the fallback returns its last one.
    std::shared_ptr<CardBase> cardOf(const std::string& name, const std::string& type) {
        for (auto& c : list(name))
            if (c->type == card(type)) return c;
        // This failure is recorded without leaving the function, which still has to return a card,
        // so the top card stands in for the missing one.
        ADD_FAILURE() << type << " is not in " << name;
        return list(name).back();
    }
};

// Every case runs the same steps: open the position, drop the pressed card over a list, let the
// slides finish, then check the list, the counts and the resting places. A refused drop has its
// own list as the landing place, so the same checks prove that it went back.
TEST_F(DragTest, ADropLandsWhereItIsLetGoWhenThatListTakesIt) {
    struct Case {
        const char* what;
        Position position;
        std::string from, dragged;  // the list and the card pressed (the run is it and the cards on it)
        std::string onto;           // the list it is let go over
        std::string lands;          // where the pressed card ends up
        // Serves twice, as the expected move count and as the expected length of the undo history:
        // a drop that goes back must add to neither.
        int moves;
    } cases[] = {
        {"a red seven onto the second black eight, which a tap passes over",
         {{"piles1Arr", {up("7H")}}, {"piles2Arr", {up("8S")}}, {"piles5Arr", {up("8C")}}},
         "piles1Arr", "7H", "piles5Arr", "piles5Arr", 1},
        {"an ace onto the third foundation, though the first is empty",
         {{"piles1Arr", {down("9C"), up("AH")}}},
         "piles1Arr", "AH", "complete3Arr", "complete3Arr", 1},
        {"a king onto an empty pile",
         {{"piles3Arr", {down("2C"), up("KS")}}, {"piles1Arr", {up("5D")}}},
         "piles3Arr", "KS", "piles6Arr", "piles6Arr", 1},
        {"a run onto a pile",
         {{"piles1Arr", {down("4D"), up("9H"), up("8C"), up("7D")}}, {"piles4Arr", {up("10S")}}},
         "piles1Arr", "9H", "piles4Arr", "piles4Arr", 1},
        {"a foundation's top card back onto a pile",
         {{"complete2Arr", {up("AD"), up("2D")}}, {"piles7Arr", {up("3C")}}},
         "complete2Arr", "2D", "piles7Arr", "piles7Arr", 1},
        {"the waste's top card onto a pile",
         {{"deckOpenedArr", {up("QD")}}, {"piles6Arr", {down("4C"), up("KC")}}},
         "deckOpenedArr", "QD", "piles6Arr", "piles6Arr", 1},
        {"a card onto a pile that does not take it goes back",
         {{"piles1Arr", {up("7H")}}, {"piles2Arr", {up("8D")}}},
         "piles1Arr", "7H", "piles2Arr", "piles1Arr", 0},
        {"a run onto a foundation goes back",
         {{"piles1Arr", {up("2H"), up("AC")}}, {"complete1Arr", {up("AH")}}},
         "piles1Arr", "2H", "complete1Arr", "piles1Arr", 0},
        {"a card let go over its own pile goes back",
         {{"piles1Arr", {down("5S"), up("7H")}}, {"piles2Arr", {up("8S")}}},
         "piles1Arr", "7H", "piles1Arr", "piles1Arr", 0},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh app, so the moves and history of the case before cannot leak into
        // its counts.
        TearDown();
        SetUp();
        openDragging(c.position);
        // The shared pointer follows the card itself, whichever list holds it after the drop.
        auto pressed = cardOf(c.from, c.dragged);
        // Measured before the drag, while the run still lies in its old list. With 4D, 9H, 8C, 7D
        // and the nine pressed, the size is 4 and the index 1, so the run is 3 cards long.
        const std::size_t runLength = list(c.from).size() - static_cast<std::size_t>(
                                          std::find(list(c.from).begin(), list(c.from).end(), pressed) - list(c.from).begin());
        dragOnto(*pressed, c.onto);
        settle(500);
        EXPECT_EQ(pressed->curPosArrName, c.lands) << c.what;
        EXPECT_EQ(moves(), c.moves) << c.what;
        EXPECT_EQ(screen->movementHistory.size(), static_cast<std::size_t>(c.moves)) << c.what;
        const auto& dest = list(c.lands);
        // Keeps the unsigned subtraction below from wrapping round when the list is shorter than
        // the run.
        ASSERT_GE(dest.size(), runLength) << c.what;
        // The run must be the last cards of the list. For the nine's run on the ten of spades the
        // list has 4 cards, so the loop checks indexes 1 to 3.
        for (std::size_t i = dest.size() - runLength; i < dest.size(); ++i) {
            const CardBase& k = *dest[i];
            EXPECT_EQ(k.x, k.finalPosX) << c.what << ": " << k.type;
            EXPECT_EQ(k.y, k.finalPosY) << c.what << ": " << k.type;
            // A held card is drawn larger, so the drop has to restore the resting scale exactly,
            // for every card of the run.
            EXPECT_EQ(k.scaleX, 0.9) << c.what << ": " << k.type;
        }
        // The pressed card is the lowest of its run and must still be so after landing, or the run
        // was turned over on the way.
        EXPECT_EQ(dest[dest.size() - runLength], pressed) << c.what;
        EXPECT_TRUE(screen->draggedCards().empty()) << c.what;
    }
}

// Plays one position twice, first tapped with the setting untouched, then dragged in a fresh app,
// and compares what each left behind.
TEST_F(DragTest, ADraggedMoveIsRecordedAndCountedAsTheSameMoveTappedIs) {
    // The tap's best move for the seven is pile 2; the drag makes that same move.
    const Position position{{"piles1Arr", {down("JD"), up("7H")}}, {"piles2Arr", {up("8S")}}, {"piles3Arr", {up("4C")}}};
    openAt(position);
    tapTop("piles1Arr");
    settle(500);
    // The log, the history and the count are copied out here, because the screen they come from is
    // replaced before the drag is made.
    const std::string tappedLog = screen->moveLog().text();
    const std::vector<rt::Record> tappedHistory = screen->movementHistory;
    const int tappedMoves = moves();
    // Without a tapped move there would be nothing to compare with, and the first history entry
    // read below would not exist.
    ASSERT_EQ(tappedMoves, 1);

    TearDown();
    SetUp();
    openDragging(position);
    dragOnto(*list("piles1Arr").back(), "piles2Arr");
    settle(500);
    EXPECT_EQ(screen->moveLog().text(), tappedLog);
    ASSERT_EQ(screen->movementHistory.size(), tappedHistory.size());
    EXPECT_EQ(rt::to_text(screen->movementHistory[0].get("action")), rt::to_text(tappedHistory[0].get("action")));
    // The destination is checked against its name and not against the tapped record, so two
    // records wrong in the same way would not pass.
    EXPECT_EQ(rt::to_text(screen->movementHistory[0].get("toCardArrName")), "piles2Arr");
    EXPECT_EQ(rt::to_text(screen->movementHistory[0].get("openNewCard")), rt::to_text(tappedHistory[0].get("openNewCard")));
    EXPECT_EQ(moves(), tappedMoves);
    EXPECT_TRUE(list("piles1Arr").back()->isOpen());  // the jack it laid bare turned up
}

TEST_F(DragTest, MovesOnlyADragMakesReplayAsTheHostReplaysThem) {
    // The ace to the third foundation and the seven to the second black eight: no tap makes
    // either, and the host's replay of the log takes both.
    // (A card left face down keeps the auto-complete offer away.)
    openDragging({{"piles1Arr", {down("9C"), up("AH")}}, {"piles2Arr", {up("7D")}}, {"piles3Arr", {down("KD"), up("8S")}},
                  {"piles4Arr", {up("8C")}}});
    // A copy of the table from before either drag, which is where the replay has to start.
    const solitaire::Table before = screen->table();
    dragOnto(*list("piles1Arr").back(), "complete3Arr");
    settle(500);
    dragOnto(*list("piles2Arr").back(), "piles4Arr");
    settle(500);
    // Both drops must have landed; had the screen refused one, the log and the table could still
    // agree with each other.
    ASSERT_EQ(list("complete3Arr").size(), 1u);
    ASSERT_EQ(list("piles4Arr").size(), 2u);
    std::string error;
    auto tokens = solitaire::parse_log(screen->moveLog().text(), error);
    ASSERT_TRUE(tokens) << error;
    // Two drags give two tokens: the cards that turn face up when the ace and the seven leave get
    // none of their own.
    ASSERT_EQ(tokens->size(), 2u);
    auto replayed = solitaire::Round::at(before, [] { return 0.0; });
    // An empty string from apply means that the round accepted the token.
    for (const auto& t : *tokens) EXPECT_EQ(replayed.apply(t), "");
    for (int id = 0; id < solitaire::kListCount; ++id) {
        std::vector<std::string> shown, replay;
        for (const auto& c : screen->table().list(id)) shown.push_back(c.type());
        for (const auto& c : replayed.table().list(id)) replay.push_back(c.type());
        // Compares the card types of each list in order, bottom to top; which way a card faces is
        // not part of this check.
        EXPECT_EQ(replay, shown) << solitaire::list_name(id);
    }
}

TEST_F(DragTest, ThePressedRunFollowsThePointerAboveTheTableUntilLetGo) {
    openDragging({{"piles1Arr", {down("4D"), up("9H"), up("8C")}}, {"piles4Arr", {up("10S")}}});
    auto nine = list("piles1Arr")[1], eight = list("piles1Arr")[2];
    const double gap = eight->y - nine->y;
    // The press is 30 above the nine's own point, and the later moves keep that offset. The nine
    // must therefore shift by exactly 200 and 100; a card that jumped to the pointer would be 30
    // off in height.
    runtime->input().pointerDown({nine->x, nine->y - 30});
    runtime->input().pointerMove({nine->x + 3, nine->y - 28});  // a wobble is not yet a drag
    EXPECT_TRUE(screen->draggedCards().empty());
    EXPECT_EQ(nine->x, nine->finalPosX);
    runtime->input().pointerMove({nine->finalPosX + 200, nine->finalPosY + 100 - 30});
    // The run is listed from the pressed card upwards, and the face-down four beneath it stays
    // out.
    EXPECT_EQ(screen->draggedCards(), (std::vector<std::string>{card("9H"), card("8C")}));
    EXPECT_EQ(nine->x, nine->finalPosX + 200);
    EXPECT_EQ(nine->y, nine->finalPosY + 100);
    // The eight keeps its distance from the nine, so the run moves as one piece.
    EXPECT_EQ(eight->y - nine->y, gap);
    EXPECT_GT(screen->childIndex(nine.get()), screen->childIndex(list("piles4Arr").back().get()));
    EXPECT_GT(nine->scaleX, 0.9);  // held up off the felt
    EXPECT_EQ(moves(), 0);
    runtime->input().pointerUp({nine->finalPosX + 200, nine->finalPosY + 100 - 30});
    settle(500);
    EXPECT_EQ(nine->curPosArrName, "piles1Arr");  // let go over nothing: back
    EXPECT_EQ(nine->y, nine->finalPosY);
    EXPECT_EQ(moves(), 0);
}

// Two black eights fit the seven, and the tap picks the one in pile 2. The list is read without
// settling, because a card changes lists at the tap and only its slide takes time.
TEST_F(DragTest, APressThatHardlyMovesIsATap) {
    openDragging({{"piles1Arr", {up("7H")}}, {"piles2Arr", {up("8S")}}, {"piles5Arr", {up("8C")}}});
    auto seven = list("piles1Arr").back();
    runtime->input().pointerDown({seven->x, seven->y - 30});
    runtime->input().pointerMove({seven->x + 2, seven->y - 29});
    runtime->input().pointerUp({seven->x + 2, seven->y - 29});
    EXPECT_EQ(seven->curPosArrName, "piles2Arr");  // the tap's best move
    EXPECT_EQ(moves(), 1);
}

TEST_F(DragTest, WithTheSettingOffNothingFollowsThePointer) {
    openAt({{"piles1Arr", {up("7H")}}, {"piles2Arr", {up("8S")}}, {"piles5Arr", {up("8C")}}});
    auto seven = list("piles1Arr").back();
    auto target = list("piles5Arr").back();
    // The drop is aimed at the eight in pile 5, which would take the seven if dragging worked.
    dragCard(*seven, {target->x, target->y + 10});
    // Checked before any time passes, so this shows that the card never followed the pointer, not
    // that it slid back afterwards.
    EXPECT_EQ(seven->x, seven->finalPosX);
    EXPECT_EQ(seven->y, seven->finalPosY);
    settle(500);
    EXPECT_EQ(seven->curPosArrName, "piles1Arr");
    EXPECT_EQ(moves(), 0);
    EXPECT_TRUE(screen->draggedCards().empty());
}

TEST_F(DragTest, ATableThatStopsTakingInputMidDragPutsTheCardsBack) {
    openDragging({{"piles1Arr", {up("7H")}}, {"piles2Arr", {up("8S")}}});
    auto seven = list("piles1Arr").back();
    auto eight = list("piles2Arr").back();
    runtime->input().pointerDown({seven->x, seven->y - 30});
    runtime->input().pointerMove({eight->x, eight->y - 20});
    ASSERT_FALSE(screen->draggedCards().empty());
    screen->disableScreen();  // as the bonus game, a panel or the round's end does
    // The pointer is over an eight that would take the seven, so a drag still alive at the release
    // would be counted as a move.
    runtime->input().pointerMove({eight->x, eight->y - 20});
    EXPECT_TRUE(screen->draggedCards().empty());
    runtime->input().pointerUp({eight->x, eight->y - 20});
    settle(500);
    EXPECT_EQ(seven->curPosArrName, "piles1Arr");
    EXPECT_EQ(seven->x, seven->finalPosX);
    EXPECT_EQ(seven->y, seven->finalPosY);
    EXPECT_EQ(moves(), 0);
}

TEST_F(DragTest, AFaceDownCardCannotBeDragged) {
    // The second pile is empty and would take a king, so it is the card being face down that has
    // to stop the drag.
    openDragging({{"piles1Arr", {down("KD")}}, {"piles2Arr", {}}});
    auto king = list("piles1Arr").front();
    runtime->input().pointerDown({king->x, king->y});
    runtime->input().pointerMove({240, 150});
    EXPECT_TRUE(screen->draggedCards().empty());
    runtime->input().pointerUp({240, 150});
    EXPECT_EQ(king->curPosArrName, "piles1Arr");
    EXPECT_EQ(king->x, king->finalPosX);
}

}  // namespace

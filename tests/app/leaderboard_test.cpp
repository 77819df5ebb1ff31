/*
 * Feeds the leaderboard ready-made answers and checks the list it builds, its scroll controls and
 * its closing. An answer goes into the shared record first and is then announced by an event that
 * carries no data, so the board has to read the record when the event comes. Later answers can go
 * to the same open board, which is how the rebuilding is tested. Scrolling is driven by holding
 * the down button for a number of frames.
 */
#include <gtest/gtest.h>

#include "common/scroll.hpp"
#include "runtime/text_field.hpp"
#include "support/app_fixture.hpp"

namespace {

// The board on the lobby frame, fed answers the way the gateway announces them. It outlives
// the runtime here (the fixture's members go last), as nothing should mind.
class LeaderboardTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        start();
        runtime->advanceFrames(1);
        root().gotoAndStop(3);
        board = std::make_shared<scroll>(root());
        board->Init();  // no web host here: only the subscription
    }
    void answer(rt::Record r) {
        Globe::self().amf_obj = std::move(r);
        rt::Event e(Amfcall::AMF_RESPONSE);
        Globe::self().amf_instance.dispatchEvent(e);
        // Time passes so that the board, which rests at y 500 when closed and 0 when open, has
        // finished moving before a test looks.
        runtime->advance(2100);
    }
    static rt::Record details(int players) {
        rt::List rows;
        for (int i = 0; i < players; ++i)
            rows.push_back(rt::Record{{"userName", "p" + std::to_string(i)}, {"totalCoins", 9000 - i}});
        return rt::Record{{"message", "LeaderBoard Details"}, {"details", rows}};
    }
    rt::Element* content() { return find("contentMain"); }
    void holdDown(int frames) {
        runtime->input().pointerDown(find("btnDown")->getBounds().center());
        runtime->advanceFrames(frames);
        runtime->input().pointerUp(runtime->input().position());
    }

    std::shared_ptr<scroll> board;
};

TEST_F(LeaderboardTest, RowsComeInTheServersOrderTwoUnitsApart) {
    answer(details(3));
    EXPECT_EQ(find("Leader_Board")->y, 0);
    ASSERT_EQ(content()->numChildren(), 3u);
    const auto& rows = content()->children();
    EXPECT_EQ(static_cast<rt::TextField*>(rows[0]->findDescendant("txt1"))->text, "p0");
    EXPECT_EQ(static_cast<rt::TextField*>(rows[0]->findDescendant("txt2"))->text, "9000");
    EXPECT_EQ(static_cast<rt::TextField*>(rows[2]->findDescendant("txt1"))->text, "p2");
    EXPECT_EQ(rows[1]->y, rows[0]->getBounds(content()).h + 2);
}

TEST_F(LeaderboardTest, ControlsShowOnlyWhenTheRowsFillTheWindow) {
    // 7 rows are the edge: they fill the window exactly, and the controls already show. One board
    // takes the four answers in turn, so a switch from hidden to shown is covered too.
    struct Case {
        int players;
        bool controls;
    } cases[] = {{0, false}, {3, false}, {7, true}, {30, true}};
    for (const auto& c : cases) {
        answer(details(c.players));
        EXPECT_EQ(content()->numChildren(), static_cast<std::size_t>(c.players));
        for (const char* name : {"scrollFace", "scrollTrack", "btnUp", "btnDown"})
            EXPECT_EQ(find(name)->visible, c.controls) << c.players << " " << name;
    }
}

TEST_F(LeaderboardTest, RowsExactlyAsTallAsTheWindowDoNotMove) {
    answer(details(7));
    // Equal heights leave a scroll range of zero, so neither the held button nor a dragged face
    // may move the list.
    ASSERT_EQ(board->contentHeight, board->maskHeight);
    double start = content()->y;
    holdDown(30);
    EXPECT_EQ(content()->y, start);
    rt::Element* face = find("scrollFace");
    runtime->input().pointerDown(face->getBounds().center());
    runtime->input().pointerMove({face->getBounds().center().x, 470});
    EXPECT_EQ(content()->y, start);
    runtime->input().pointerUp(runtime->input().position());
}

TEST_F(LeaderboardTest, TheDownButtonScrollsTenAFrameAndStopsAtTheLastRow) {
    answer(details(12));
    double start = content()->y;
    holdDown(3);
    EXPECT_EQ(content()->y, start - 30);
    // 200 more frames would carry the list 2000 units at 10 a frame, far past its end, so the
    // limit has to hold it.
    holdDown(200);
    EXPECT_EQ(content()->y, board->finalContentPos);
    EXPECT_EQ(find("scrollFace")->y, board->bottom1);
    // The last row's bottom touches the window's bottom.
    rt::Rect list = content()->getBounds(), window = find("maskedView")->getBounds();
    EXPECT_DOUBLE_EQ(list.y + list.h, window.y + window.h);
}

TEST_F(LeaderboardTest, ASecondAnswerWhileOpenRebuildsTheList) {
    answer(details(12));
    holdDown(5);
    answer(details(4));
    // 4 and not 16: the old rows go before the new ones are added, and the scrolled list returns
    // to its starting position.
    EXPECT_EQ(content()->numChildren(), 4u);
    EXPECT_EQ(content()->y, board->initContentPos);
}

TEST_F(LeaderboardTest, OtherAnswersLeaveTheBoardClosed) {
    answer(rt::Record{{"message", "Successfully Updated"}, {"details", details(3).get("details")}});
    EXPECT_EQ(find("Leader_Board")->y, 500);
    EXPECT_EQ(content()->numChildren(), 0u);
}

TEST_F(LeaderboardTest, ClosingStopsTheScrollingAndRemovesTheRows) {
    answer(details(12));
    // The button is still held when the board is closed, so a per-frame listener is at work on the
    // stage and has to be removed.
    runtime->input().pointerDown(find("btnDown")->getBounds().center());
    runtime->advanceFrames(2);
    runtime->input().tap(find("Leader_Board.close_mc")->getBounds().center());
    runtime->advance(2100);
    EXPECT_EQ(find("Leader_Board")->y, 500);
    EXPECT_EQ(content()->numChildren(), 0u);
    EXPECT_FALSE(runtime->stage().hasEventListener(rt::ENTER_FRAME));
}

TEST_F(LeaderboardTest, TheWindowShowsTheRowsAndNotTheShapeThatMasksThem) {
    answer(details(30));
    rt::Element* hit = runtime->stage().hitTarget(find("maskedView")->getBounds().center());
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->parent(), content()) << hit->pathName();
    // Below the window the rows are cut away: a tap there does not reach them.
    rt::Element* below = runtime->stage().hitTarget({300, 345});
    // The text after the check is built only when it fails, which needs a non-null element, so
    // pathName() is never called on null.
    EXPECT_TRUE(!below || below->parent() != content()) << below->pathName();
}

}  // namespace

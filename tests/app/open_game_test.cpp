// An open game covers everything beneath it, and the exit question and the blocking overlay
// cover the game.

#include <gtest/gtest.h>

#include "MiniGame/Solitare/GameScreen.hpp"
#include "support/lobby_fixture.hpp"
#include "support/web_app_fixture.hpp"

namespace {

/// The stage points on a coarse grid, margins included.
std::vector<rt::Point> grid() {
    std::vector<rt::Point> points;
    for (double y = 2; y < 480; y += 24)
        for (double x = 2; x < 800; x += 24) points.push_back({x, y});
    return points;
}

bool inside(const rt::Element* e, const rt::Element& ancestor) {
    for (; e; e = e->parent())
        if (e == &ancestor) return true;
    return false;
}

/// The points of the grid whose tap goes to something outside `game`.
std::vector<std::string> leaks(rt::Runtime& rt, const rt::Element& game) {
    std::vector<std::string> out;
    for (rt::Point p : grid()) {
        rt::Element* hit = rt.stage().hitTarget(p);
        if (!inside(hit, game))
            out.push_back("(" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ") -> " +
                          (hit ? hit->pathName() : std::string("nothing")));
    }
    return out;
}

GameScreen& table_of(rt::Element& holder) {
    auto* screen = dynamic_cast<GameScreen*>(holder.findDescendant("gameScreen"));
    if (!screen) screen = dynamic_cast<GameScreen*>(&holder);
    EXPECT_NE(screen, nullptr);
    return *screen;
}

class OpenGameTest : public LobbyTest {};

/// A dealt table needs the server to open its round.
class DealtGameTest : public WebAppFixture {
protected:
    void SetUp() override {
        WebAppFixture::SetUp();
        registerByEmail("olga", "pw1");
        tap("Daily_Bonus.close_mc");  // a new player's first daily bonus opens over the lobby
        runtime->advance(2500);
    }
};

TEST_F(DealtGameTest, NothingBeneathAnOpenGameTakesATapWhetherItsInputIsOnOrOff) {
    tap("hitter_mc.solitare_mc");
    rt::Element* game = root().getChildByName("Solitare_init");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(leaks(*runtime, *game), std::vector<std::string>{});  // betting
    tap("deal_mc");
    runtime->advance(100);  // the server opens the round
    GameScreen& screen = table_of(*game);
    ASSERT_FALSE(screen.inputEnabled());  // the deal
    EXPECT_EQ(leaks(*runtime, *game), std::vector<std::string>{});
    runtime->advance(3000);
    ASSERT_TRUE(screen.inputEnabled());
    EXPECT_EQ(leaks(*runtime, *game), std::vector<std::string>{});
    tap("getMore_mc");
    ASSERT_FALSE(screen.inputEnabled());  // half a second after a stock tap
    EXPECT_EQ(leaks(*runtime, *game), std::vector<std::string>{});
}

TEST_F(DealtGameTest, TappingTheWasteRightAfterTheStockKeepsTheGameInProgress) {
    tap("hitter_mc.solitare_mc");
    auto game = root().getChildByName("Solitare_init")->shared_from_this();
    tap("deal_mc");
    GameScreen& screen = table_of(*game);
    runtime->advance(3000);
    tap("getMore_mc");
    runtime->advance(200);
    const CardBase& drawn = *screen.getArr("deckOpenedArr").back();
    runtime->input().tap({drawn.finalPosX, drawn.finalPosY});
    runtime->input().tap({400, 470});  // empty felt under the table
    runtime->advance(1000);
    EXPECT_EQ(root().getChildByName("Solitare_init"), game.get());
    EXPECT_EQ(screen.noOfMoves, 1);
    EXPECT_EQ(text("msg_txt"), "Game started");
}

TEST_F(OpenGameTest, ACloseMessageForAGameThatIsNotOpenChangesNothing) {
    struct Case {
        const char* opened;  // lobby tap area, or "" for none
        const char* message;
    } cases[] = {{"", "Close Blackjack"},
                 {"", "Close Mangatha"},
                 {"", "Close Solitare"},
                 {"hitter_mc.blackjack_mc", "Close Mangatha"},
                 {"hitter_mc.mangatha_mc", "Close Blackjack"}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        if (*c.opened) tap(c.opened);
        find("holder_mc")->addChild(rt::make<rt::Element>("something_held"));
        Globe::self().Gold_Coin = 99;
        Globe::self().custom_dispatcher.getData(rt::Record{{"message", c.message}});
        EXPECT_NE(find("holder_mc.something_held"), nullptr) << c.message << " after " << c.opened;
        EXPECT_EQ(text("gold_txt"), "15") << c.message << " after " << c.opened;
    }
}

class TableOnlyTest : public AppFixture {};

TEST_F(TableOnlyTest, ATableOpenedAtStartKeepsTapsFromTheSignInScreen) {
    start();
    ASSERT_EQ(open_table(*runtime, "solitaire1"), std::nullopt);
    rt::Element* game = find("holder_mc.Solitare_init");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(leaks(*runtime, *game), std::vector<std::string>{});
}

class OverlayTest : public LobbyTest {
protected:
    /// Whether a tap in the middle of `path` reaches that element (nothing lies over it).
    bool onTop(const std::string& path) {
        rt::Element* e = find(path);
        if (!e) return false;
        return inside(runtime->stage().hitTarget(e->getBounds().center()), *e);
    }
};

TEST_F(OverlayTest, TheExitQuestionLiesOverAnOpenGameAndOverPopupsShownAfterIt) {
    tap("hitter_mc.solitare_mc");
    runtime->keyDown(rt::Key::Back);
    runtime->advance(2200);
    EXPECT_TRUE(onTop("confirm_mc.yes_mc"));
    EXPECT_TRUE(onTop("confirm_mc.No_mc"));
    // A popup brought forward later still lies beneath it.
    rt::Element* popup = find("popup_mc");
    popup->visible = true;
    root().bringToFront(popup);
    EXPECT_TRUE(onTop("confirm_mc.yes_mc"));
    tap("confirm_mc.No_mc");
    runtime->advance(2200);
    EXPECT_FALSE(find("confirm_mc")->visible);
    EXPECT_FALSE(runtime->quitRequested());
}

TEST_F(OverlayTest, TheBlockingOverlayCoversAnOpenGame) {
    tap("hitter_mc.solitare3_mc");
    runtime->advance(3000);
    find("block_mc")->visible = true;
    rt::Element& block = *find("block_mc");
    for (rt::Point p : grid()) {
        // The overlay's own parts take a tap, or it is swallowed: nothing beneath it reacts.
        rt::Element* hit = runtime->stage().hitTarget(p);
        bool covered = !hit || inside(hit, block);
        EXPECT_TRUE(covered) << p.x << "," << p.y << " -> " << hit->pathName();
        if (!covered) break;
    }
}

}  // namespace

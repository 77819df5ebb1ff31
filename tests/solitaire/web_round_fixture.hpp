#pragma once
// The whole app against a real web host, signed in and in the lobby, with the steps a player
// takes around a solitaire round: open a table, bet and deal, leave, let the time run out.

#include "support/service_names.hpp"
#include "support/web_app_fixture.hpp"

class SolitaireRoundTest : public WebAppFixture {
protected:
    void SetUp() override {
        if (!roundSeed) roundSeed = 6;
        WebAppFixture::SetUp();
        registerByEmail("lena", "pw7");
        tap("Daily_Bonus.close_mc");  // a new player's first daily bonus opens over the lobby
        runtime->advance(500);
    }

public:
    /// Opens the table of a lobby tile ("solitare_mc", "solitare3_mc").
    void open(const std::string& tile) {
        tap("hitter_mc." + tile);
        runtime->advance(500);
    }
    /// Opens the table, bets the most and deals.
    void dealAt(const std::string& tile) {
        open(tile);
        tap("betMax_mc");
        tap("deal_mc");
        runtime->advance(3000);
    }
    /// Brings the top bar down, taps its back button and answers the leave question.
    void leave(bool yes) {
        tap("scroller_mc");
        runtime->advance(600);
        tap("topHud_mc.back_btn");
        runtime->advance(2500);
        tap(yes ? "gameclose_mc.yes_mc" : "gameclose_mc.no_mc");
        runtime->advance(yes ? 1000 : 2500);
        // A dealt round left shows its panel (the deal's verdict) first: its OK goes on to the lobby.
        if (rt::Element* panel = yes ? find("gameover_mc") : nullptr; panel && panel->visible) {
            EXPECT_EQ(text("gameover_mc.title_txt"), "ROUND LEFT");
            tap("gameover_mc.ok_btn");
            runtime->advance(1000);
        }
    }
    /// Lets the round's ten minutes run out and takes the timed-out panel's OK.
    void timeOut() {
        runtime->advance(600000);
        EXPECT_TRUE(find("gameover_mc") && find("gameover_mc")->visible);
        EXPECT_TRUE(root().mouseChildren);  // the panel's button must take the tap
        tap("gameover_mc.ok_btn");
        runtime->advance(1000);
        EXPECT_EQ(text("bottomHud_mc.totalBet_txt"), "100");  // a fresh table to bet on
    }
    void quitFromTheLobby() {
        runtime->keyDown(rt::Key::Back);
        runtime->advance(2200);
        tap("confirm_mc.yes_mc");
        runtime->advance(500);
        EXPECT_TRUE(runtime->quitRequested());
        quitApp();
    }

protected:
    std::uint64_t resultReports() const { return server->callsReceived(svc::kComplete); }
    std::vector<std::string> rounds() { return sql("SELECT game, bet, state FROM rounds ORDER BY created_at, id"); }
    /// The lobby is back with no table over it, nothing blocks it, and its buttons answer.
    void expectLobbyTakesInput() {
        EXPECT_EQ(root().currentFrame(), 3);
        EXPECT_EQ(find("Solitare_init"), nullptr);
        EXPECT_EQ(find("Solitare3_init"), nullptr);
        EXPECT_TRUE(root().mouseChildren);
        ASSERT_NE(find("block_mc"), nullptr);
        EXPECT_FALSE(find("block_mc")->visible);
        tap("hitter_mc.mail_mc");
        EXPECT_EQ(text("msg_txt"), "Mail Page come Soon !!!");
    }
};

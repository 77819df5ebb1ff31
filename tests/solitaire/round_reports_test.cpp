// Solitaire rounds in the whole app against a real web host: what reaches the host when the
// player leaves a dealt round, and the way back to the lobby when the host is gone by the
// time the round ends.

#include "runtime/clip.hpp"
#include "support/service_names.hpp"
#include "support/web_app_fixture.hpp"

namespace {

class SolitaireRoundTest : public WebAppFixture {
protected:
    void SetUp() override {
        roundSeed = 6;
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

struct Step {
    const char* name;
    void (*run)(SolitaireRoundTest&);
};
std::ostream& operator<<(std::ostream& o, const Step& s) {
    return o << s.name;
}

// ---- leaving after the deal: the host hears of the round once ----

class LeaveAfterDealTest : public SolitaireRoundTest, public ::testing::WithParamInterface<Step> {};

TEST_P(LeaveAfterDealTest, TheRoundIsReportedOnceAndNotAgainOnTheNextWayOut) {
    dealAt("solitare3_mc");
    EXPECT_EQ(text("topHud_mc.coins_txt"), "4,000");
    leave(false);  // the question answered no: the round goes on, unreported
    EXPECT_EQ(resultReports(), 0u);
    EXPECT_NE(find("Solitare3_init"), nullptr);
    EXPECT_EQ(rounds(), std::vector<std::string>{"solitaire_3_card|1000|started"});

    leave(true);
    EXPECT_EQ(resultReports(), 1u);
    EXPECT_EQ(rounds(), std::vector<std::string>{"solitaire_3_card|1000|incomplete"});
    EXPECT_EQ(text("coins_txt"), "4,000");
    expectLobbyTakesInput();

    GetParam().run(*this);
    quitApp();  // nothing is sent on the way out of the app either
    EXPECT_EQ(resultReports(), 1u);
    EXPECT_EQ(rounds(), std::vector<std::string>{"solitaire_3_card|1000|incomplete"});
}

INSTANTIATE_TEST_SUITE_P(
    NextWayOut, LeaveAfterDealTest,
    ::testing::Values(Step{"the same table opened again and left before a deal",
                           [](SolitaireRoundTest& t) {
                               t.open("solitare3_mc");
                               t.leave(true);
                           }},
                      Step{"the device's Back key and yes to leaving the app",
                           [](SolitaireRoundTest& t) { t.quitFromTheLobby(); }}));

// ---- the host gone by the end of the round: the player still gets back to the lobby ----

class HostGoneAtTheResultTest : public SolitaireRoundTest, public ::testing::WithParamInterface<Step> {};

TEST_P(HostGoneAtTheResultTest, ThePlayerGetsBackToTheLobbyWithInputOn) {
    dealAt("solitare_mc");
    ASSERT_EQ(rounds(), std::vector<std::string>{"solitaire_1_card|1000|started"});
    stopHost();
    GetParam().run(*this);
    expectLobbyTakesInput();
    EXPECT_EQ(text("test_txt"), "Can't reach the game server");
    EXPECT_EQ(text("coins_txt"), "4,000");  // the bet is gone; nothing was paid
    // The host never heard how the round ended.
    EXPECT_EQ(rounds(), std::vector<std::string>{"solitaire_1_card|1000|started"});
}

INSTANTIATE_TEST_SUITE_P(RoundEnd, HostGoneAtTheResultTest,
                         ::testing::Values(Step{"the clock runs out, then the player leaves",
                                                [](SolitaireRoundTest& t) {
                                                    t.timeOut();
                                                    t.leave(true);
                                                }},
                                           Step{"the player leaves mid-round",
                                                [](SolitaireRoundTest& t) { t.leave(true); }}));

}  // namespace

// Solitaire rounds in the whole app against a real web host: what reaches the host when the
// player leaves a dealt round, the way back to the lobby when the host is gone by the time
// the round ends, and a round whose cards the host cannot be asked for ending as timed out.

#include "solitaire/web_round_fixture.hpp"
#include "MiniGame/Solitare/GameScreen.hpp"
#include "runtime/clip.hpp"

namespace {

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

// ---- the host gone mid-round: the cards turned up cannot be told, the round times out ----

TEST_F(SolitaireRoundTest, ARoundWhoseCardsCannotBeHadEndsAsATimedOutOne) {
    dealAt("solitare_mc");
    auto* screen = dynamic_cast<GameScreen*>(find("gameScreen"));
    ASSERT_NE(screen, nullptr);
    stopHost();
    tap("getMore_mc");  // turns a card nobody can tell now
    runtime->advance(20000);
    EXPECT_TRUE(screen->round().awaitsReveal());
    EXPECT_FALSE(find("gameover_mc")->visible);  // still asked again
    runtime->advance(20000);
    // Given up: the timed-out panel, the bet lost, as when the clock runs out.
    EXPECT_TRUE(find("gameover_mc") && find("gameover_mc")->visible);
    EXPECT_EQ(text("timer_txt"), "00:00");
    ASSERT_TRUE(screen->settlement());
    EXPECT_EQ(screen->settlement()->coins(), 0);
    EXPECT_EQ(text("topHud_mc.coins_txt"), "4,000");
}

}  // namespace

#include <gtest/gtest.h>

#include "View/MainView.hpp"
#include "View/bonus_countdown.hpp"
#include "common/MD5.hpp"
#include "runtime/text_field.hpp"
#include "startGame.hpp"
#include "support/app_fixture.hpp"
#include "support/web_fixture.hpp"

namespace {

TEST(BonusCountdown, WrapsAroundAndNeverStops) {
    struct Case {
        double hour, min;
        int ticks;
        const char* shows;
    } cases[] = {
        // The last case runs a whole cycle (23 hours of 59 minutes of 60 seconds).
        {5, 30, 1, "5:30:59"},  {5, 30, 2, "5:30:58"},   {5, 30, 59, "5:30:1"},   {5, 30, 60, "5:29:60"},
        {5, 1, 60, "4:59:60"},  {1, 1, 59, "1:1:1"},     {1, 1, 60, "23:59:60"},  {3, 0, 1, "2:59:59"},
        {0, 0, 1, "23:59:59"},  {2, 0, 1, "1:59:59"},    {1, 1, 61, "23:59:59"},  {23, 59, 23 * 59 * 60, "23:59:60"},
    };
    for (const auto& c : cases) {
        BonusCountdown d{c.hour, c.min, 60};
        for (int i = 0; i < c.ticks; ++i) d.tick();
        EXPECT_EQ(d.text(), c.shows) << c.hour << ":" << c.min << " after " << c.ticks;
    }
}

// The lobby against a real web host whose clock stands at 22:00 UTC, with "ann" signed in
// through the app's own gateway (so its calls carry her session).
class DailyBonusTest : public AppFixture {
protected:
    static constexpr std::int64_t kTenPm = 1797724800 + 22 * 3600;

    void SetUp() override {
        AppFixture::SetUp();
        auto config = test_web_config(dir.path());
        config.now = [] { return kTenPm; };
        server = start_web_host(config);
        runtime->settings().set("web_host", server->baseUrl());
        start();
        runtime->advanceFrames(1);
        gateway().functioncall(
            "palvena/palvena_registration/user_registration",
            rt::Record{{"userName", "ann"}, {"pass", MD5::encrypt(std::string("pw"))}, {"type", "email"}});
        runtime->advanceFrames(1);
        gateway().addEventListener(Amfcall::AMF_RESPONSE, &answers, &Answers::on);
    }
    void TearDown() override {
        gateway().detachAll(&answers);
        AppFixture::TearDown();
        server.reset();
    }
    Amfcall& gateway() { return Globe::self().amf_instance; }

    /// Opens the lobby as a sign-in answer with these bonus values would.
    void enterLobby(double day, double amount = 1000, double hours = 5, double minutes = 30) {
        Globe& g = Globe::self();
        g.userName = "ann";
        g.user_coins = 5000;
        g.Bonus_day = day;
        g.Daily_amount = amount;
        g.Hours = hours;
        g.Minutes = minutes;
        startGame::init();
        view = static_cast<MainView*>(root().held("MainView").get());
        runtime->advance(2100);  // past the panel's slide
    }
    double alpha(int day) { return find("Day_" + std::to_string(day))->alpha; }
    std::string text(const std::string& path) {
        auto* t = dynamic_cast<rt::TextField*>(find(path));
        return t ? t->text : "<none>";
    }
    void settle() { runtime->advanceFrames(2); }

    struct Answers {
        std::vector<std::string> heard;
        void on(rt::Event&) { heard.push_back(rt::to_text(Globe::self().amf_obj.get("message"))); }
    } answers;
    std::unique_ptr<web::WebServer> server;
    MainView* view = nullptr;
};

TEST_F(DailyBonusTest, TheDueDayIsLitAndCollectedOnceWithOneRequest) {
    enterLobby(1, 500);
    EXPECT_EQ(find("Daily_Bonus")->y, 0);
    EXPECT_EQ(alpha(1), 1);
    for (int day = 2; day <= 7; ++day) EXPECT_EQ(alpha(day), 0.4) << day;
    EXPECT_FALSE(find("win_page")->visible);
    tap("Day_1");
    EXPECT_EQ(text("coins_txt"), "5,500");  // before the server answers
    EXPECT_EQ(text("Bonus_coins"), "500");
    EXPECT_TRUE(find("win_page")->visible);
    EXPECT_EQ(alpha(1), 0.4);
    settle();
    tap("Day_1");
    tap("Day_5");
    settle();
    EXPECT_EQ(answers.heard, std::vector<std::string>{"Successfully Updated"});
    EXPECT_EQ(text("coins_txt"), "5,500");
    EXPECT_EQ(sql_rows(dir.path() / "server" / "orvanta.db", "SELECT coins FROM players WHERE name = 'ann'"),
              std::vector<std::string>{"5500"});
    // The answer says 2 hours and 0 minutes to midnight: the next tick shows 1:59 (the
    // seconds run on).
    runtime->advance(1000);
    EXPECT_EQ(text("Bonus_Time"), "1:59:57");
}

TEST_F(DailyBonusTest, AFirstTapOnAnotherTileUsesUpTheCollection) {
    enterLobby(3);
    EXPECT_EQ(alpha(3), 1);
    for (int day : {1, 2, 4, 5, 6, 7}) EXPECT_EQ(alpha(day), 0.4) << day;
    tap("Day_5");
    EXPECT_EQ(alpha(3), 1);
    tap("Day_3");
    EXPECT_EQ(alpha(3), 0.4);
    settle();
    EXPECT_EQ(text("coins_txt"), "5,000");
    EXPECT_FALSE(find("win_page")->visible);
    EXPECT_TRUE(answers.heard.empty());
}

TEST_F(DailyBonusTest, NothingDueKeepsThePanelAwayAndDimsEveryTile) {
    enterLobby(0);
    EXPECT_EQ(find("Daily_Bonus")->y, 500);
    tap("hitter_mc.Daily_Coins");
    runtime->advance(2100);
    EXPECT_EQ(find("Daily_Bonus")->y, 0);
    for (int day = 1; day <= 7; ++day) EXPECT_EQ(alpha(day), 0.2) << day;
    tap("Day_1");
    settle();
    EXPECT_TRUE(answers.heard.empty());
    EXPECT_EQ(text("coins_txt"), "5,000");
}

TEST_F(DailyBonusTest, ReopeningAfterTheCollectionShowsNoTileAndNoWinPage) {
    enterLobby(1, 500);
    tap("Day_1");
    settle();
    tap("Daily_Bonus.close_mc");
    runtime->advance(2100);
    EXPECT_EQ(find("Daily_Bonus")->y, 500);
    tap("hitter_mc.Daily_Coins");
    runtime->advance(2100);
    for (int day = 1; day <= 7; ++day) EXPECT_EQ(alpha(day), 0.2) << day;
    EXPECT_FALSE(find("win_page")->visible);
}

TEST_F(DailyBonusTest, ADayBeyondTheCycleLightsNothingAndTheFirstTapOnlyUsesItUp) {
    enterLobby(8);
    for (int day = 1; day <= 7; ++day) EXPECT_EQ(alpha(day), 0.4) << day;
    tap("Day_7");
    EXPECT_FALSE(Globe::self().coin_collected);
    settle();
    EXPECT_TRUE(answers.heard.empty());
    EXPECT_EQ(text("coins_txt"), "5,000");
}

TEST_F(DailyBonusTest, AFailedCollectionKeepsTheCoinsAndTheCountdown) {
    enterLobby(1, 500, 5, 30);
    server.reset();  // the web host is gone
    tap("Day_1");
    runtime->advance(3000);
    EXPECT_EQ(text("coins_txt"), "5,500");
    EXPECT_EQ(text("Bonus_Time"), "5:30:55");
}

TEST_F(DailyBonusTest, TheCountdownGoesOnAwayFromTheLobby) {
    enterLobby(0, 0, 5, 30);
    tap("hitter_mc.back_mc");
    runtime->advance(60000);
    ASSERT_EQ(root().currentFrame(), 1);
    EXPECT_EQ(view->countdown.text(), "5:29:58");
}

TEST_F(DailyBonusTest, AViewThatIsGoneLeavesNoHandlerOnThePanels) {
    enterLobby(1, 500);
    tap("hitter_mc.Leader_Board");
    settle();
    root().hold("MainView", nullptr);  // the art stays; taps on it must not reach the view
    for (const char* path : {"Day_1", "Daily_Bonus.close_mc", "Leader_Board.close_mc", "hitter_mc.Daily_Coins"}) {
        EXPECT_EQ(find(path)->listenerCount(rt::pointer::CLICK), 0u) << path;
        tap(path);
    }
    EXPECT_EQ(text("coins_txt"), "5,000");
}

}  // namespace

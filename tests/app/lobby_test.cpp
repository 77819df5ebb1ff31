/*
 * Plays the lobby as a player would, by taps and advancing time, and reads the results from the
 * visible fields, the shared record and the event dispatcher. The first part covers the figures,
 * the page switch, opening and closing games, level awards and the remembered sign-in. The second
 * part drives the simulated social SDK, whose dialog has buttons for success, failure and
 * cancelling, through sign-in, share and invitation. Several tests repeat an action on purpose,
 * since handlers added twice or a post kept too long show only on the second round.
 */
#include <gtest/gtest.h>

#include "View/MainView.hpp"
#include "common/FaceBook_share.hpp"
#include "common/coin_count.hpp"
#include "common/Face_Book.hpp"
#include "common/level_manage.hpp"
#include "common/status_line.hpp"
#include "common/user_storage.hpp"
#include "runtime/text_field.hpp"
#include "sdk/simulated_social_sdk.hpp"
#include "startGame.hpp"
#include "support/lobby_fixture.hpp"

namespace {

TEST(LevelBar, StepRule) {
    // The step is the percentage of xp in req, held between 3 and 101: 9 of 200 is 4.5 and gives
    // 5, 1 of 8 is 12.5 and gives 13, and 300 of 200 is 150 and gives 101. A requirement of 0 and
    // a negative xp both give 3. Two billion times 100 does not fit in 32 bits, so that case
    // guards the arithmetic against overflow.
    struct Case {
        int xp, req, step;
    } cases[] = {{0, 200, 3},     {9, 200, 5},     {1, 8, 13}, {5, 200, 3}, {7, 200, 4},
                 {200, 200, 100}, {300, 200, 101}, {10, 0, 3}, {0, 0, 3}, {2000000000, 1, 101}, {-5, 1, 3}};
    for (const auto& c : cases) EXPECT_EQ(level_manage::bar_step(c.xp, c.req), c.step) << c.xp << "/" << c.req;
}

TEST_F(LobbyTest, ShowsThePlayersFiguresAndBar) {
    EXPECT_EQ(root().currentFrame(), 3);
    EXPECT_EQ(text("name_txt"), "ann");
    EXPECT_EQ(text("level_txt"), "2");
    EXPECT_EQ(text("coins_txt"), "4,200");
    EXPECT_EQ(text("gold_txt"), "15");
    EXPECT_EQ(text("msg_txt"), "Game started");
    EXPECT_EQ(static_cast<rt::Clip*>(find("loader_mc"))->currentFrame(), 50);
    EXPECT_EQ(Globe::self().percentage, 50);
    EXPECT_FALSE(find("image")->visible);  // not a social sign-in
    EXPECT_FALSE(find("Back_mc")->visible);
}

TEST_F(LobbyTest, ComingSoonButtonsWriteTheirMessage) {
    struct Case {
        const char* button;
        const char* text;
    } cases[] = {{"mail_mc", "Mail Page come Soon !!!"},
                 {"gift_mc", "Gift Page coming soon !!!"},
                 {"chips_mc", "Free Chips Coming Soon !!!"},
                 {"leader_mc", "Ledear Board Page come Soon !!!"},
                 {"achivement_mc", "Achievements Page come Soon !!!"}};
    for (const auto& c : cases) {
        tap(std::string("hitter_mc.") + c.button);
        EXPECT_EQ(text("msg_txt"), c.text) << c.button;
    }
}

TEST_F(LobbyTest, TheSettingsButtonOpensTheSeedsPanelOverTheLobby) {
    std::string before = text("msg_txt");
    tap("hitter_mc.settings_mc");
    ASSERT_NE(find("seeds_panel"), nullptr);
    EXPECT_TRUE(find("seeds_panel")->visible);
    EXPECT_EQ(text("msg_txt"), before);  // no "coming soon" any more
    tap("seeds_close_btn");
    runtime->advance(100);
    EXPECT_EQ(find("seeds_panel"), nullptr);
    tap("hitter_mc.mail_mc");  // the lobby takes taps again
    EXPECT_EQ(text("msg_txt"), "Mail Page come Soon !!!");
}

TEST_F(LobbyTest, PageSwitchMovesTheTilesAndHidesTheGameTapAreas) {
    tap("Next_mc");
    // 3.5 s is enough for the tiles to come to rest; their positions are compared exactly, so a
    // shorter wait could catch them on the way.
    runtime->advance(3500);
    EXPECT_EQ(view->page(), 2);
    EXPECT_EQ(find("Card_1")->x, -1200);
    EXPECT_EQ(find("Rummy_mc")->x, 60);
    for (const char* tile : {"Rummy_mc", "CasinoWar_mc", "IndianFlush_mc"})  // the message line stays clear
        EXPECT_FALSE(find(tile)->getBounds().intersects(find("msg_txt")->getBounds())) << tile;
    EXPECT_FALSE(find("hitter_mc.solitare_mc")->visible);
    EXPECT_TRUE(find("Back_mc")->visible);
    EXPECT_FALSE(find("Next_mc")->visible);
    // Where the draw-1 tile was, nothing opens now.
    runtime->input().tap({90, 220});
    EXPECT_EQ(root().getChildByName("Solitare_init"), nullptr);
    tap("Back_mc");
    runtime->advance(3500);
    // On the first page the second page's tiles wait off to the right, at 800 and beyond, and a
    // round trip has to restore these positions exactly.
    const std::pair<const char*, double> page1[] = {{"Card_1", -27},     {"Card_3", 176},   {"Andar_Bahar", 392},
                                                    {"Black_Jack", 574}, {"Rummy_mc", 800}, {"IndianFlush_mc", 1200}};
    for (const auto& [name, x] : page1) EXPECT_EQ(find(name)->x, x) << name;
    EXPECT_TRUE(find("hitter_mc.solitare_mc")->visible);
}

TEST_F(LobbyTest, OpeningAndClosingSolitaireTwiceLeavesOneCloseHandlerAndNoGame) {
    // Two rounds, so that a close handler added at each opening would show: the count below would
    // then be 3 instead of 2.
    for (int i = 0; i < 2; ++i) {
        tap("hitter_mc.solitare_mc");
        ASSERT_NE(root().getChildByName("Solitare_init"), nullptr);
        Globe::self().custom_dispatcher.getData(rt::Record{{"message", "Close Solitare"}});
        EXPECT_EQ(root().getChildByName("Solitare_init"), nullptr);
    }
    // The coin refresh and the close handler.
    EXPECT_EQ(Globe::self().custom_dispatcher.listenerCount(DataEvent::DATA_RECEIVED), 2u);
    Globe::self().custom_dispatcher.getData(rt::Record{{"message", "Close Solitare 3"}});  // not open: nothing
}

TEST_F(LobbyTest, CoinBalanceAndLauncherCloseRefreshTheFigures) {
    Globe::self().user_coins = 9000;
    Globe::self().custom_dispatcher.getData(rt::Record{{"message", "coin balance"}});
    // The figure runs up over kSeconds, so the text is final only after that time; the extra 100
    // ms allow for the last step.
    runtime->advance(coin_count::kSeconds * 1000 + 100);  // a rising balance counts up
    EXPECT_EQ(text("coins_txt"), "9,000");
    tap("hitter_mc.blackjack_mc");
    // A child is put into the holder by hand and table_obj pointed at the holder, so that the
    // close message has something to clear away.
    find("holder_mc")->addChild(rt::make<rt::Element>("table_art"));
    Globe::self().table_obj = find("holder_mc");
    Globe::self().Gold_Coin = 40;
    Globe::self().custom_dispatcher.getData(rt::Record{{"message", "Close Blackjack"}});
    EXPECT_EQ(find("holder_mc")->numChildren(), 0u);
    EXPECT_EQ(Globe::self().table_obj, nullptr);
    EXPECT_EQ(text("gold_txt"), "40");
}

TEST_F(LobbyTest, BackReturnsToTheStartFrameAndDisarmsTheButtons) {
    tap("hitter_mc.back_mc");
    EXPECT_EQ(root().currentFrame(), 1);
    // A second goes by so that anything still armed to move the root to another frame would show.
    runtime->advance(1000);
    EXPECT_EQ(root().currentFrame(), 1);
}

TEST_F(LobbyTest, AnAwardReachingTheThresholdShowsTheLevelUpPanel) {
    // 70 and 30 make exactly 100, so reaching the threshold is enough; it need not be passed. The
    // panel waits at y -500 and comes to 0, and the 2.1 s let that move end.
    Globe::self().user_xp = 70;
    Globe::self().lvl_manage.award(30);
    EXPECT_EQ(Globe::self().user_xp, 100);
    runtime->advance(2100);
    EXPECT_EQ(find("Level_Up")->y, 0);
    tap("Level_Up.Level_up_ok");
    runtime->advance(2100);
    EXPECT_EQ(find("Level_Up")->y, -500);
}

TEST_F(LobbyTest, AnAwardBelowTheThresholdLeavesThePanelAway) {
    // The player starts with 50 points, so 10 more give 60, short of 100.
    Globe::self().lvl_manage.award(10);
    runtime->advance(2100);
    EXPECT_EQ(find("Level_Up")->y, -500);
    EXPECT_EQ(Globe::self().user_xp, 60);
}

TEST_F(LobbyTest, InitHudTwiceLeavesOneShareHandler) {
    Globe::self().lvl_manage.init_hud();
    Globe::self().lvl_manage.init_hud();
    // With two handlers, one tap would ask for the share twice.
    EXPECT_EQ(find("Level_Up.FB_Share")->listenerCount(rt::pointer::CLICK), 1u);
    EXPECT_EQ(text("Level_Up.level_txt"), "2");
}

TEST_F(LobbyTest, RememberedRecordByType) {
    // The remembered password is original_password; pass holds another value so that a mix-up of
    // the two would fail.
    user_storage::addValues(
        rt::Record{{"userName", "ann"}, {"original_password", "pw1"}, {"pass", "x"}, {"type", "email"}});
    rt::Record e = user_storage::fetchValues();
    EXPECT_EQ(e.get("userName"), rt::Value("ann"));
    EXPECT_EQ(e.get("password"), rt::Value("pw1"));
    EXPECT_EQ(e.get("login_type"), rt::Value("email"));
    auto plain = runtime->storage().local("Orvanta");
    EXPECT_FALSE(plain->data.has("password"));  // the password lives only in protected storage
    user_storage::addValues(rt::Record{{"userName", "Ann Lee"},
                                       {"type", "fb"},
                                       {"email", "a@x"},
                                       {"fb_id", "42"},
                                       {"avatar", "http://pics/42/picture?type=large"}});
    // Set to false first, to show that reading a social record back also restores the sign-in flag
    // and the picture link in the shared record.
    Globe::self().FB_LOG = false;
    rt::Record f = user_storage::fetchValues();
    EXPECT_EQ(f.get("login_type"), rt::Value("fb"));
    EXPECT_EQ(f.get("fb_id"), rt::Value("42"));
    EXPECT_TRUE(Globe::self().FB_LOG);
    EXPECT_EQ(Globe::self().FB_ImageURL, std::optional<std::string>("http://pics/42/picture?type=large"));
    user_storage::addValues(rt::Record{{"userName", "zed"}, {"type", "guest"}});
    EXPECT_EQ(runtime->storage().local("Orvanta")->data.get("userName"), rt::Value("Ann Lee"));  // only `value`
}

class SocialTest : public LobbyTest {
protected:
    bool dialog() { return find("social_dialog") != nullptr; }
    // The button decides the outcome the app is told: ok, fail or cancel.
    void choose(const char* button) { tap(std::string("social_dialog.") + button); }
};

TEST_F(SocialTest, ProfilePictureLinkIsTheSameInBothPlaces) {
    runtime->settings().set("fb_profile_id", "42");
    runtime->settings().set("fb_graph_host", "graph.social.example");
    auto fb = Face_Book::create();
    fb->fb_login();
    choose("social_ok_mc");
    fb->profile();
    runtime->advanceFrames(1);
    EXPECT_EQ(Globe::self().FB_PROFILE.get("image"), rt::Value("http://graph.social.example/42/picture?type=large"));
    EXPECT_EQ(Globe::self().FB_ImageURL,
              std::optional<std::string>("http://graph.social.example/42/picture?type=large"));
    EXPECT_EQ(status_text(), "Ann Lee:female:42");
}

TEST_F(SocialTest, ASharingPasswordPlayerSignsInFirstAndPostsOnce) {
    auto share = std::make_shared<FaceBook_share>();
    // Nobody is signed in, so init keeps the post and opens the sign-in dialog; the sign-in's
    // success then opens the share dialog for the kept post.
    share->init(share_post("LEVEL UP", "https://store", "http://host/lumvex_assets/FB_SHARE/Levelup.png"));
    ASSERT_TRUE(dialog());
    EXPECT_EQ(static_cast<rt::TextField*>(find("social_dialog.title_txt"))->text, "Continue with Facebook");
    choose("social_ok_mc");
    ASSERT_TRUE(dialog());  // now the share dialog, for the very post
    EXPECT_EQ(static_cast<rt::TextField*>(find("social_dialog.title_txt"))->text, "Share on Facebook");
    EXPECT_NE(static_cast<rt::TextField*>(find("social_dialog.body_txt"))->text.find("LEVEL UP"), std::string::npos);
    choose("social_ok_mc");
    EXPECT_FALSE(dialog());
    // A second share goes straight to the dialog; a later sign-in does not repeat the first.
    share->init(share_post("LEVEL UP", "https://store", "http://host/x.png"));
    EXPECT_EQ(status_text(), "http://host/x.png");
    choose("social_cancel_mc");
    // Raises the sign-in success by hand: were the first post still kept, a dialog would open now.
    Globe::self().FB_Login->onSignedIn();
    EXPECT_FALSE(dialog());
}

TEST_F(SocialTest, InvitationOutcomesReachTheStatusLine) {
    struct Case {
        const char* button;
        const char* status;
    } cases[] = {{"social_cancel_mc", "The Request Dialog was canceled."},
                 {"social_fail_mc", "The Request Dialog has failed:the request could not be sent"},
                 {"social_ok_mc", "These ids were invited:100004300,100004301"}};
    auto share = std::make_shared<FaceBook_share>();
    share->FB_Invite();
    EXPECT_EQ(status_text(), "FB LOGIN DONE");
    choose("social_ok_mc");  // the sign-in; then the invitation dialog
    for (const auto& c : cases) {
        // On the first pass the dialog is already open, because the sign-in above led straight to
        // it; later passes ask for it anew.
        if (!dialog()) share->FB_Invite();
        ASSERT_TRUE(dialog());
        choose(c.button);
        EXPECT_EQ(status_text(), c.status);
    }
}

TEST_F(SocialTest, AFailedSignInOrShareShowsNothingAndSendsNothing) {
    auto fb = Face_Book::create();
    struct Heard {
        // Counts the success events, so that both a missing and a doubled one show.
        int n = 0;
        void on(rt::Event&) { ++n; }
    } heard;
    fb->addEventListener(Face_Book::FB_LOGIN_SUCCESS, &heard, &Heard::on);
    fb->fb_login();
    choose("social_fail_mc");
    EXPECT_EQ(heard.n, 0);
    // The text is the one left by the request itself, so a failed sign-in adds nothing to the
    // status line.
    EXPECT_EQ(status_text(), "Fb Login Called");
    EXPECT_FALSE(dialog());
    fb->fb_login();
    choose("social_ok_mc");
    EXPECT_EQ(heard.n, 1);
    EXPECT_EQ(status_text(), "User Already Logged In...");
    fb->fbshare(share_post("LEVEL UP", "u", "http://host/p.png"));
    choose("social_fail_mc");  // only logged
    EXPECT_EQ(status_text(), "http://host/p.png");
    EXPECT_FALSE(dialog());
    fb->fb_login();  // signed in now: at once, before fb_login returns
    EXPECT_EQ(heard.n, 2);
    EXPECT_EQ(status_text(), "FB Authenticated 2...");
}

TEST_F(SocialTest, ACancelledSignInLeavesTheShareWaitingForALaterSuccess) {
    auto share = std::make_shared<FaceBook_share>();
    share->init(share_post("LEVEL UP", "u", "http://host/p.png"));
    choose("social_cancel_mc");
    EXPECT_FALSE(dialog());
    // The share waits on this shared sign-in object, so a sign-in begun through it from elsewhere
    // releases the waiting post.
    Globe::self().FB_Login->fb_login();  // signs in at last
    choose("social_ok_mc");
    EXPECT_TRUE(dialog());
    EXPECT_EQ(static_cast<rt::TextField*>(find("social_dialog.title_txt"))->text, "Share on Facebook");
}

}  // namespace

// The sign-in screen against a real web host, run after run on one data folder: the session
// the app's calls carry, and what a remembered social sign-in shows.

#include <gtest/gtest.h>

#include "common/level_manage.hpp"
#include "runtime/bitmap.hpp"
#include "support/web_app_fixture.hpp"

namespace {

class SignInFlowTest : public WebAppFixture {
protected:
    std::string lobbyName() { return text("name_txt"); }
};

TEST_F(SignInFlowTest, TheFacebookButtonBesideARememberedSignInLeavesTheLobbysPlayerHisSession) {
    registerByEmail("dora", "pw");
    restart();
    tap("fb_mc");  // the remembered sign-in and the social one
    runtime->advance(1000);
    ASSERT_EQ(root().currentFrame(), 3);
    if (find("social_dialog")) tap("social_dialog.social_ok_mc");
    runtime->advance(2000);
    EXPECT_EQ(lobbyName(), "dora");
    // The social account was neither made nor signed in.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM players"), std::vector<std::string>{"1"});
    EXPECT_EQ(sql("SELECT COUNT(*) FROM sessions s JOIN players p ON p.id = s.player_id WHERE p.name <> 'dora'"),
              std::vector<std::string>{"0"});
    // A later call of the lobby's player is answered, not refused.
    bool answered = false;
    Globe::self().lvl_manage.award(10, [&answered](bool) { answered = true; });
    runtime->advance(500);
    EXPECT_TRUE(answered);
}

TEST_F(SignInFlowTest, ARememberedSocialPictureShowsAfterARestart) {
    tap("fb_mc");
    runtime->advance(200);
    tap("social_dialog.social_ok_mc");
    runtime->advance(2000);
    ASSERT_EQ(root().currentFrame(), 3);
    for (int run = 0; run < 2; ++run) {
        auto* image = dynamic_cast<rt::PictureBox*>(find("image"));
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->visible) << "run " << run;
        EXPECT_TRUE(image->loaded()) << "run " << run << ": " << image->url();
        restart();
        tap("login_mc");
        runtime->advance(2000);
        ASSERT_EQ(root().currentFrame(), 3);
    }
}

TEST_F(SignInFlowTest, AFailedSignInLeavesNothingBehindForTheRetry) {
    registerByEmail("ann", "right");
    restart();
    const int port = server->port();
    stopHost();
    tap("login_mc");  // the remembered sign-in, unanswered
    runtime->advance(1000);
    ASSERT_EQ(root().currentFrame(), 2);
    type("hud_mc.name_txt", "ann");
    type("hud_mc.pass_txt", "mistyped");
    tap("login_btn");  // no host: this call fails
    runtime->advance(1000);
    server = start_web_host([&] {
        auto c = config;
        c.port = port;
        return c;
    }());
    type("hud_mc.pass_txt", "right");
    tap("login_btn");
    runtime->advance(1000);
    ASSERT_EQ(root().currentFrame(), 3);
    EXPECT_EQ(runtime->storage().readSecret("Orvanta.password"), "right");  // the call that succeeded
    restart();
    tap("login_mc");
    runtime->advance(1000);
    EXPECT_EQ(root().currentFrame(), 3);
}

TEST_F(SignInFlowTest, ARefusedRememberedSignInBringsTheFormBackWithTheName) {
    registerByEmail("ann", "right");
    runtime->storage().writeSecret("Orvanta.password", "changed elsewhere");
    restart();
    for (int tap_no = 0; tap_no < 2; ++tap_no) {  // the second tap does not send the refused one again
        tap("login_mc");
        runtime->advance(2500);
        ASSERT_EQ(root().currentFrame(), 2);
        EXPECT_EQ(find("reg_mc.hud_mc")->x, -400) << tap_no;  // the sign-in form
        EXPECT_EQ(text("hud_mc.name_txt"), "ann");
        tap("back2_mc");
        runtime->advance(1000);
    }
    EXPECT_EQ(text("alert.msg_txt"), "Incorrect user name or password");
    EXPECT_EQ(runtime->storage().readSecret("Orvanta.password"), std::nullopt);
    EXPECT_EQ(server->callsReceived("palvena/palvena_login/login"), 1u);
}

TEST_F(SignInFlowTest, SigningOutEndsTheSessionAndForgetsThePassword) {
    registerByEmail("ann", "right");
    tap("Daily_Bonus.close_mc");  // the new player's first bonus lies over the lobby
    runtime->advance(2500);
    tap("hitter_mc.back_mc");
    runtime->advance(1000);
    ASSERT_EQ(root().currentFrame(), 1);
    EXPECT_EQ(runtime->storage().readSecret("Orvanta.password"), std::nullopt);
    // The old session's call is refused: the cookie is still in the app's jar.
    bool refused = false;
    Globe::self().amf_instance.functioncall("palvena/palvena_levelup/levelUp",
                                            rt::Record{{"userName", "ann"}, {"xp", 0}},
                                            [&](const rt::Record* answer) { refused = !answer; });
    runtime->advance(500);
    EXPECT_TRUE(refused);
    restart();
    tap("login_mc");
    runtime->advance(1000);
    EXPECT_EQ(root().currentFrame(), 2);
    EXPECT_EQ(find("reg_mc.hud_mc")->x, -400);
    EXPECT_EQ(text("hud_mc.name_txt"), "ann");
}

}  // namespace

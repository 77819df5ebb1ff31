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

}  // namespace

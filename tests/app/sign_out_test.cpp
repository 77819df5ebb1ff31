// Signing out leaves the player on the start frame with a clear way back in.

#include <gtest/gtest.h>

#include "runtime/text_field.hpp"
#include "support/lobby_fixture.hpp"

namespace {

class SignOutTest : public LobbyTest {};

TEST_F(SignOutTest, TheStartFrameOffersTheWayBackToTheSignInScreen) {
    tap("hitter_mc.back_mc");
    runtime->advance(1000);
    ASSERT_EQ(root().currentFrame(), 1);
    rt::Element* again = find("signin_again_mc");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isShown());
    auto* note = dynamic_cast<rt::TextField*>(find("loading_txt"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text, "Signed out");
    tap("signin_again_mc");
    runtime->advance(1000);
    EXPECT_EQ(root().currentFrame(), 2);
    EXPECT_EQ(find("reg_mc.hud_mc")->x, 410);  // the home view
    tap("register_mc");                        // the sign-in screen is armed again
    runtime->advance(1000);
    EXPECT_TRUE(find("reg_page")->visible);
}

TEST_F(SignOutTest, AFirstStartShowsNoWayBackAndMovesOnByItself) {
    TearDown();
    AppFixture::SetUp();
    start();
    EXPECT_EQ(root().currentFrame(), 1);
    rt::Element* again = find("signin_again_mc");
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isShown());
    runtime->advanceFrames(1);
    EXPECT_EQ(root().currentFrame(), 2);
}

}  // namespace

#include <gtest/gtest.h>

#include "common/status_line.hpp"
#include "runtime/text_field.hpp"
#include "startGame.hpp"
#include "support/app_fixture.hpp"

namespace {

class ShellTest : public AppFixture {
protected:
    rt::Element& confirm() { return *find("confirm_mc"); }
    void frame() { runtime->advanceFrames(1); }
};

TEST_F(ShellTest, StartFrameThenSignInFrameOneFrameLater) {
    start();
    EXPECT_EQ(root().currentFrame(), 1);
    EXPECT_NE(Globe::self().connection_listen, nullptr);
    EXPECT_NE(root().held("mobile_control"), nullptr);
    EXPECT_EQ(Globe::self().realStage, nullptr);  // not before the sign-in frame
    EXPECT_TRUE(runtime->keptAwake());
    EXPECT_FALSE(confirm().visible);

    frame();
    EXPECT_EQ(root().currentFrame(), 2);
    EXPECT_FALSE(root().isPlaying());
    EXPECT_EQ(Globe::self().realStage, &root());
    EXPECT_EQ(runtime->stage().scaleMode, rt::ScaleMode::ExactFit);
    EXPECT_FALSE(find("block_mc")->visible);
    EXPECT_FALSE(find("reg_mc.reg_page")->visible);
    EXPECT_EQ(status_text(), "Notification Not Worked...");
    runtime->advance(5000);
    EXPECT_EQ(root().currentFrame(), 2);
}

TEST_F(ShellTest, AdConnectionFailureBeforeTheSignInFrameWritesNothingAndBreaksNothing) {
    start();
    frame();
    EXPECT_NE(status_text(), "AdNetwork Fails...");
    EXPECT_EQ(root().currentFrame(), 2);
}

TEST_F(ShellTest, StartGameShowsTheLobbyFrameAndHidesTheOverlay) {
    start();
    frame();
    find("block_mc")->visible = true;
    startGame::init();
    EXPECT_EQ(root().currentFrame(), 3);
    EXPECT_FALSE(root().isPlaying());
    EXPECT_FALSE(find("block_mc")->visible);
    EXPECT_EQ(find("reg_mc"), nullptr);
    auto* msg = dynamic_cast<rt::TextField*>(root().getChildByName("msg_txt"));
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->text, "Game started");
}

TEST_F(ShellTest, BackShowsTheConfirmationWithAnElasticSlide) {
    start();
    frame();
    runtime->keyDown(rt::Key::Back);
    EXPECT_FALSE(runtime->quitRequested());
    EXPECT_TRUE(confirm().visible);
    runtime->advance(1000);
    EXPECT_NE(confirm().y, -100);
    runtime->advance(1000);
    EXPECT_EQ(confirm().y, -100);
    EXPECT_EQ(confirm().x, 0);
}

TEST_F(ShellTest, BackWhileShownSlidesInAgainAndButtonsStayArmedOnce) {
    start();
    frame();
    runtime->keyDown(rt::Key::Back);
    runtime->advance(2100);
    runtime->keyDown(rt::Key::Back);
    EXPECT_EQ(find("confirm_mc.yes_mc")->listenerCount(rt::pointer::CLICK), 1u);
    EXPECT_EQ(find("confirm_mc.No_mc")->listenerCount(rt::pointer::CLICK), 1u);
    runtime->advance(2100);
    EXPECT_EQ(confirm().y, -100);
}

TEST_F(ShellTest, NoHidesTheConfirmationAndALaterBackShowsItAgain) {
    start();
    frame();
    runtime->keyDown(rt::Key::Back);
    runtime->advance(2100);
    tap("confirm_mc.No_mc");
    EXPECT_FALSE(confirm().visible);
    EXPECT_FALSE(runtime->quitRequested());
    EXPECT_EQ(find("confirm_mc.yes_mc")->listenerCount(rt::pointer::CLICK), 0u);
    runtime->advance(2100);
    EXPECT_EQ(confirm().y, -750);
    runtime->keyDown(rt::Key::Back);
    EXPECT_TRUE(confirm().visible);
    runtime->advance(2100);
    tap("confirm_mc.yes_mc");
    EXPECT_TRUE(runtime->quitRequested());
}

TEST_F(ShellTest, MenuAndHomeQuitAtOnceFromEveryFrame) {
    struct Case {
        rt::Key key;
        int frame;
    } cases[] = {{rt::Key::Menu, 1}, {rt::Key::Home, 1}, {rt::Key::Menu, 2},
                 {rt::Key::Home, 2}, {rt::Key::Menu, 3}, {rt::Key::Home, 3}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        start();
        if (c.frame >= 2) frame();
        if (c.frame == 3) startGame::init();
        ASSERT_EQ(root().currentFrame(), c.frame);
        runtime->keyDown(c.key);
        EXPECT_TRUE(runtime->quitRequested()) << "frame " << c.frame;
        EXPECT_FALSE(confirm().visible);
    }
}

TEST_F(ShellTest, OtherKeysDoNothing) {
    start();
    frame();
    runtime->keyDown(rt::Key::Other);
    EXPECT_FALSE(runtime->quitRequested());
    EXPECT_FALSE(confirm().visible);
}

TEST_F(ShellTest, AfterReturningToTheStartFrameTheNewKeyHandlerAloneActs) {
    start();
    frame();
    startGame::init();
    auto old = root().held("mobile_control");
    root().gotoAndStop(1);  // the lobby's back button
    EXPECT_NE(root().held("mobile_control"), old);
    old.reset();
    runtime->advance(1000);
    EXPECT_EQ(root().currentFrame(), 1);  // rests on the start frame
    EXPECT_EQ(runtime->application().listenerCount(rt::KEY_DOWN), 1u);
    runtime->keyDown(rt::Key::Back);
    EXPECT_TRUE(confirm().visible);
    EXPECT_FALSE(runtime->quitRequested());
    runtime->keyDown(rt::Key::Home);
    EXPECT_TRUE(runtime->quitRequested());
}

TEST_F(ShellTest, DevicesWithoutKeepAwakeStartAllTheSame) {
    keepAwakeSupported = false;
    start();
    frame();
    EXPECT_FALSE(runtime->keptAwake());
    EXPECT_EQ(root().currentFrame(), 2);
    runtime->keyDown(rt::Key::Back);
    EXPECT_TRUE(confirm().visible);
}

}  // namespace

// Frames with nothing to do leave the runtime's activity figure alone (so a window neither
// looks at nor draws the stage, and sleeps to the next timer), and whatever can change the
// stage moves it on.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/clip.hpp"
#include "runtime/runtime.hpp"
#include "runtime/shape.hpp"
#include "support/temp_dir.hpp"

namespace {

class IdleFrames : public ::testing::Test {
protected:
    IdleFrames() : rt(config()) {
        rt.advanceFrames(2);  // whatever construction left is looked at once
    }
    rt::RuntimeConfig config() {
        rt::RuntimeConfig c;
        c.dataDir = dir.path();
        return c;
    }
    TempDir dir;
    rt::Runtime rt;
};

TEST_F(IdleFrames, NothingScheduledLeavesTheFiguresAloneAndTheClockFreeToSleep) {
    const auto before = rt.activity();
    rt.advanceFrames(30);
    EXPECT_EQ(rt.activity(), before);
    EXPECT_TRUE(rt.framesIdle());
    rt::Timer t(rt.scheduler(), 1000);
    t.start();
    // Idle frames: the next work is the timer, not the next frame.
    EXPECT_DOUBLE_EQ(rt.nextWorkMs(), rt.scheduler().nowMs() + 1000);
    EXPECT_LT(rt.nextDueMs(), rt.nextWorkMs());
}

struct Source {
    std::string what;
    /// Sets something going; gives what ends it (or nothing).
    std::function<std::function<void()>(rt::Runtime&)> start;
    /// Frames stay busy while it runs (not just the one after it).
    bool keepsFramesBusy;
};

TEST_F(IdleFrames, EverySourceOfChangeMovesTheFigureOn) {
    struct Listener {
        void onFrame(rt::Event&) {}
    };
    static Listener listener;
    const Source sources[] = {
        {"a delayed call",
         [](rt::Runtime& r) {
             r.delayedCall(100, [] {});
             return std::function<void()>{};
         },
         false},
        {"a tap",
         [](rt::Runtime& r) {
             r.input().tap({10, 10});
             return std::function<void()>{};
         },
         false},
        {"a device key",
         [](rt::Runtime& r) {
             r.keyDown(rt::Key::Menu);
             return std::function<void()>{};
         },
         false},
        {"a tween",
         [](rt::Runtime& r) {
             auto box = rt::make<rt::Shape>("box");
             r.stage().addChild(box);
             r.tweens().slide(*box, 100, 0, 0.5);
             return std::function<void()>{[box] { box->removeFromParent(); }};
         },
         true},
        {"a frame listener",
         [](rt::Runtime& r) {
             r.stage().addEventListener(rt::ENTER_FRAME, &listener, &Listener::onFrame);
             return std::function<void()>{
                 [&r] { r.stage().removeEventListener(rt::ENTER_FRAME, &listener, &Listener::onFrame); }};
         },
         true},
        {"a pump",
         [](rt::Runtime& r) {
             r.addPump(&listener, [](bool) {});
             return std::function<void()>{[&r] { r.removePump(&listener); }};
         },
         true},
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.what);
        const auto before = rt.activity();
        auto stop = s.start(rt);
        rt.advance(200);
        EXPECT_GT(rt.activity(), before);
        if (s.keepsFramesBusy) {
            EXPECT_FALSE(rt.framesIdle());
            const auto busy = rt.activity();
            rt.advanceFrames(1);
            EXPECT_GT(rt.activity(), busy);
        }
        if (stop) stop();
        rt.advance(1000);  // a tween runs out, the last busy frame passes
        EXPECT_TRUE(rt.framesIdle());
        const auto settled = rt.activity();
        rt.advanceFrames(10);
        EXPECT_EQ(rt.activity(), settled);
    }
}

TEST_F(IdleFrames, AClipSetPlayingByATapAfterIdleFramesStillPlays) {
    // The tree is not searched for playing clips in idle frames: a clip that a tap sets
    // playing must be found all the same.
    auto clip = std::make_shared<rt::Clip>("clip", 5);
    clip->stop();
    auto button = rt::make<rt::Shape>("button");
    rt::ShapePart part;
    part.box = {0, 0, 50, 50};
    part.fill = {255, 0, 0, 255};
    button->parts.push_back(part);
    struct Player {
        rt::Clip* clip;
        void onTap(rt::Event&) { clip->play(); }
    } player{clip.get()};
    button->addEventListener(rt::pointer::CLICK, &player, &Player::onTap);
    rt.stage().addChild(clip);
    rt.stage().addChild(button);
    rt.advanceFrames(30);
    ASSERT_TRUE(rt.framesIdle());
    ASSERT_EQ(clip->currentFrame(), 1);
    rt.input().tap({25, 25});
    rt.advanceFrames(2);
    EXPECT_EQ(clip->currentFrame(), 3);
    button->removeEventListener(rt::pointer::CLICK, &player, &Player::onTap);
}

}  // namespace

/*
 * Drives the runtime by hand with advance(), so timers, delayed calls and frames run on simulated
 * time and the expected moments are exact. Handlers record the scheduler's time or count their
 * calls, and the tests compare these with the times at which events were due. Key handling and the
 * quit request are checked on the same runtime. The last test stands apart from the fixture
 * because it must destroy the runtime while timers still exist.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runtime/runtime.hpp"
#include "support/temp_dir.hpp"

namespace {

class ClockTest : public ::testing::Test {
protected:
    ClockTest() : rt(config()) {}
    rt::RuntimeConfig config() {
        rt::RuntimeConfig c;
        c.dataDir = dir.path();
        return c;
    }
    // Notes the scheduler's time at each tick. It owns neither pointer, so the vector and the
    // scheduler must outlive it.
    struct Counter {
        std::vector<double>* at;
        rt::Scheduler* s;
        int completes = 0;
        void tick(rt::Event&) { at->push_back(s->nowMs()); }
        void done(rt::Event&) { ++completes; }
    };
    // Must be declared before the runtime: members are built in this order, and config() reads the
    // directory's path while the runtime is being constructed. It is also removed after the
    // runtime is gone.
    TempDir dir;
    // Shares its name with the namespace. In rt::Timer the name before :: can only be a namespace
    // or type, so both uses work side by side.
    rt::Runtime rt;
    std::vector<double> fired;
};

TEST_F(ClockTest, TimerFiresEveryDelayAndCompletesAfterItsRepeatCount) {
    rt::Timer t(rt.scheduler(), 1000, 3);
    Counter c{&fired, &rt.scheduler()};
    t.addEventListener(rt::TIMER, &c, &Counter::tick);
    t.addEventListener(rt::TIMER_COMPLETE, &c, &Counter::done);
    t.start();
    rt.advance(10000);
    // The recorded times are 1000, 2000 and 3000, not 10000, so the clock stands at each event's
    // due time while its handler runs, even within one long advance.
    EXPECT_EQ(fired, (std::vector<double>{1000, 2000, 3000}));
    EXPECT_EQ(c.completes, 1);
    EXPECT_FALSE(t.running());
    EXPECT_EQ(t.currentCount(), 3);
}

TEST_F(ClockTest, OneLongAdvanceCatchesUpEveryTick) {
    rt::Timer t(rt.scheduler(), 1000, 600);
    Counter c{&fired, &rt.scheduler()};
    t.addEventListener(rt::TIMER, &c, &Counter::tick);
    t.start();
    rt.advance(600 * 1000);
    ASSERT_EQ(fired.size(), 600u);
    EXPECT_EQ(fired.back(), 600000);
}

TEST_F(ClockTest, StopAndResetHoldTheCount) {
    // A repeat count of 0 sets no limit, so the timer ends only through stop() or reset().
    rt::Timer t(rt.scheduler(), 1000, 0);
    Counter c{&fired, &rt.scheduler()};
    t.addEventListener(rt::TIMER, &c, &Counter::tick);
    t.start();
    rt.advance(2500);
    t.stop();
    rt.advance(5000);
    EXPECT_EQ(t.currentCount(), 2);
    t.start();  // restarts a full delay from now
    rt.advance(1000);
    // Ticks came at 1000 and 2000, and the stop at 2500 dropped the half-finished delay. The
    // restart happens at 2500 + 5000 = 7500, so the next tick is due at 8500.
    EXPECT_EQ(fired.back(), 8500);
    t.reset();
    EXPECT_EQ(t.currentCount(), 0);
    EXPECT_FALSE(t.running());
}

TEST_F(ClockTest, TimerStoppedFromItsOwnTickFiresNoMore) {
    rt::Timer t(rt.scheduler(), 100, 0);
    struct Stopper {
        rt::Timer* t;
        int n = 0;
        void tick(rt::Event&) {
            // Stops at 200 ms, inside an advance that has room for ten ticks, so the timer must
            // not schedule itself again after its handler has stopped it.
            if (++n == 2) t->stop();
        }
    } s{&t};
    t.addEventListener(rt::TIMER, &s, &Stopper::tick);
    t.start();
    rt.advance(1000);
    EXPECT_EQ(s.n, 2);
}

TEST_F(ClockTest, DelayedCallsRunInDueOrderAndCanBeCancelled) {
    std::vector<int> order;
    rt.delayedCall(300, [&] { order.push_back(3); });
    rt.delayedCall(100, [&] { order.push_back(1); });
    auto id = rt.delayedCall(200, [&] { order.push_back(2); });
    rt.delayedCall(100, [&] { order.push_back(11); });  // same time: in scheduling order
    rt.scheduler().cancel(id);
    rt.advance(1000);
    EXPECT_EQ(order, (std::vector<int>{1, 11, 3}));
}

TEST_F(ClockTest, FramesRunAtTheFrameRateAndFireEnterFrame) {
    struct FrameCounter {
        int n = 0;
        void on(rt::Event&) { ++n; }
    } f;
    rt.stage().addEventListener(rt::ENTER_FRAME, &f, &FrameCounter::on);
    rt.advance(1000);
    // The 30th frame is due at exactly 1000 ms, so an event due at the very end of an advance
    // still runs in it.
    EXPECT_EQ(f.n, 30);
    rt.advance(10);
    rt.advance(23);  // 1033 ms: the 31st frame is due at 1033.3 ms
    EXPECT_EQ(f.n, 30);
    rt.advance(1);
    EXPECT_EQ(f.n, 31);
}

TEST_F(ClockTest, AdvancingFrameByFrameNeverSkipsOrDoublesAFrame) {
    // 1000/30 ms does not divide evenly: stepping by frames must still give one frame a step.
    for (int i = 1; i <= 100; ++i) {
        rt.advanceFrames(1);
        ASSERT_EQ(rt.frameCount(), i);
    }
    // Integer division gives 3333333 µs. Adding a rounded 33333 µs a hundred times would give
    // 3333300, so each due time has to come from the frame number and not from a running sum.
    EXPECT_EQ(rt.scheduler().nowUs(), 100 * 1000000 / 30);
}

TEST_F(ClockTest, BackOutsideAHandlerLeavesTheAppButAPreventedOneDoesNot) {
    rt.keyDown(rt::Key::Menu);
    EXPECT_FALSE(rt.quitRequested());
    struct Guard {
        void on(rt::KeyEvent& e) { e.preventDefault(); }
    } g;
    rt.application().addEventListener(rt::KEY_DOWN, &g, &Guard::on);
    rt.keyDown(rt::Key::Back);
    EXPECT_FALSE(rt.quitRequested());
    // Removal names the same object and method as the registration. With the guard gone, nothing
    // prevents the default action and Back asks to quit.
    rt.application().removeEventListener(rt::KEY_DOWN, &g, &Guard::on);
    rt.keyDown(rt::Key::Back);
    EXPECT_TRUE(rt.quitRequested());
}

// App-wide owners (services, singletons) may let go of their timers only after the runtime is
// gone; the sanitizer build catches any touch of the dead scheduler.
TEST(RuntimeLifetime, TimersThatOutliveTheirRuntimeStopAndDieQuietly) {
    TempDir dir;
    rt::RuntimeConfig c;
    c.dataDir = dir.path();
    auto runtime = std::make_unique<rt::Runtime>(c);
    // Held by pointer so that the test can choose the order of destruction: the runtime first,
    // then one timer that was running and one that was never started.
    auto running = std::make_unique<rt::Timer>(runtime->scheduler(), 100);
    auto idle = std::make_unique<rt::Timer>(runtime->scheduler(), 100);
    running->start();
    std::weak_ptr<const int> life = runtime->lifetime();
    EXPECT_FALSE(life.expired());
    runtime.reset();
    EXPECT_TRUE(life.expired());
    // With the runtime gone, start() must leave the timer stopped instead of reaching for the
    // scheduler, and stop() and the destructors below must cope in the same way.
    idle->start();
    EXPECT_FALSE(idle->running());
    running->stop();
    EXPECT_FALSE(running->running());
    running.reset();
    idle.reset();
}

}  // namespace

// Solver work off the app's thread: the after-round verdict handed over once, on a frame, and
// never after a cancel, even when the runtime is gone first; other work (the practice seed
// search) done on the worker and answered on the app's thread.

#include <gtest/gtest.h>

#include <thread>

#include "MiniGame/Solitare/BackgroundSolve.hpp"
#include "rules/solitaire/solver_uses.hpp"
#include "runtime/runtime.hpp"

namespace {

using solitaire::Verdict;

solitaire::SolverLimits limits() {
    solitaire::SolverLimits l;
    l.maxStates = 200'000;
    l.maxTime = std::chrono::seconds(10);
    return l;
}

rt::RuntimeConfig config(bool settle) {
    rt::RuntimeConfig c;
    c.settleNetworkEachFrame = settle;
    return c;
}

TEST(BackgroundSolve, ComesOnceOnAFrameWithTheSolversVerdict) {
    for (bool settle : {true, false}) {
        SCOPED_TRACE(settle ? "frames wait for it" : "frames go on without it");
        rt::Runtime runtime(config(settle));
        solitaire::Table deal = solitaire::deal_of(6, 1);
        int calls = 0;
        Verdict got;
        auto job = BackgroundSolve::verdict(runtime, deal, limits(), [&](const Verdict& v) {
            ++calls;
            got = v;
        });
        EXPECT_EQ(calls, 0);  // never from start itself, nor from the worker
        for (int frame = 0; frame < 3000 && calls == 0; ++frame) {
            runtime.advanceFrames(1);
            if (!settle) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        runtime.advanceFrames(5);
        ASSERT_EQ(calls, 1);
        Verdict direct = solitaire::Solver(limits()).solve(deal);
        EXPECT_EQ(got.kind, direct.kind);
        EXPECT_EQ(solitaire::line_text(got.line), solitaire::line_text(direct.line));
    }
}

TEST(BackgroundSolve, CancelledNeverComes) {
    rt::Runtime runtime(config(true));
    int calls = 0;
    auto job = BackgroundSolve::verdict(runtime, solitaire::deal_of(5, 3), limits(), [&](const Verdict&) { ++calls; });
    job->cancel();
    runtime.advanceFrames(5);
    EXPECT_EQ(calls, 0);
}

TEST(BackgroundSolve, OutlivesItsRuntime) {
    int calls = 0;
    std::shared_ptr<BackgroundSolve> job;
    {
        rt::Runtime runtime(config(false));
        job = BackgroundSolve::verdict(runtime, solitaire::deal_of(5, 3), limits(), [&](const Verdict&) { ++calls; });
    }
    job->cancel();  // the runtime is gone: nothing to unhook, the search is told to stop
    job.reset();    // joins the worker
    EXPECT_EQ(calls, 0);
}

TEST(BackgroundSolve, WorksOnItsOwnThreadAndAnswersOnTheAppsThread) {
    rt::Runtime runtime(config(true));
    std::thread::id worker, answered;
    std::uint64_t seed = 0;
    auto job = BackgroundSolve::start(
        runtime,
        [&](const std::atomic<bool>& stop) {
            worker = std::this_thread::get_id();
            solitaire::SolverLimits l = limits();
            l.stop = &stop;
            seed = solitaire::winnable_seed(40, 3, l);
        },
        [&] { answered = std::this_thread::get_id(); });
    runtime.advanceFrames(1);
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(answered, std::this_thread::get_id());
    EXPECT_EQ(seed, solitaire::winnable_seed(40, 3, limits()));
}

}  // namespace

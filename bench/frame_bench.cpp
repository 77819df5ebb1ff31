// Cost of one frame: update (clock, playheads, tweens) and headless render of a busy table;
// and the frames at the end of a solitaire round, whose deal the solver then reads.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "MiniGame/Solitare/BackgroundSolve.hpp"
#include "rules/solitaire/solver_uses.hpp"
#include "runtime/headless/headless_backend.hpp"
#include "runtime/runtime.hpp"
#include "runtime/shape.hpp"
#include "runtime/text_field.hpp"

namespace {

constexpr int kElements = 500;
constexpr int kTweens = 100;

struct Table {
    /// `settle`: each frame waits for what is under way (headless), or goes on (the window).
    explicit Table(bool settle = true) : runtime(config(settle)) {
        auto root = rt::make<rt::Element>("root");
        runtime.stage().addChild(root);
        for (int i = 0; i < kElements; ++i) {
            rt::Element::Ptr e;
            if (i % 5 == 0) {
                auto t = rt::make<rt::TextField>("t" + std::to_string(i), 60, 18);
                t->text = std::to_string(i * 37 % 1000) + " coins";
                t->style.size = 12;
                e = t;
            } else {
                auto s = rt::make<rt::Shape>("s" + std::to_string(i));
                s->rect({0, 0, 48, 66}, rt::Color{250, 250, 245, 255}, 5);
                s->parts.back().stroke = rt::Color{30, 30, 30, 255};
                s->parts.back().strokeWidth = 1;
                e = s;
            }
            e->x = (i * 53) % 760;
            e->y = (i * 29) % 420;
            root->addChild(e);
            if (i < kTweens) {
                rt::TweenTo to;
                to.x = e->x + 30;
                to.rotation = 15;
                rt::TweenOptions o;
                o.seconds = 1;
                o.repeat = -1;
                o.yoyo = true;
                o.ease = rt::ease::elasticOut;
                runtime.tweens().to(e, to, o);
            }
        }
    }
    static rt::RuntimeConfig config(bool settle) {
        rt::RuntimeConfig c;
        c.dataDir = std::filesystem::temp_directory_path() / "orvanta-bench";
        c.settleNetworkEachFrame = settle;
        return c;
    }
    rt::Runtime runtime;
};

void BM_FrameUpdate(benchmark::State& state) {
    Table t;
    for (auto _ : state) t.runtime.advance(t.runtime.frameMs());
    state.SetLabel(std::to_string(kElements) + " elements, " + std::to_string(t.runtime.tweens().count()) + " tweens");
}
BENCHMARK(BM_FrameUpdate)->Unit(benchmark::kMicrosecond);

void BM_FrameUpdateAndRender(benchmark::State& state) {
    Table t;
    rt::HeadlessBackend backend(t.runtime);
    backend.render();  // warm the text cache, as a running game would have
    for (auto _ : state) {
        t.runtime.advance(t.runtime.frameMs());
        backend.render();
    }
    state.SetLabel(std::to_string(kElements) + " elements, " + std::to_string(t.runtime.tweens().count()) + " tweens");
}
BENCHMARK(BM_FrameUpdateAndRender)->Unit(benchmark::kMillisecond);

// The result panel's verdict on a deal that takes the solver its whole budget (the app's
// after-round one): solved within the frame that opens the panel, or on a thread of its own
// while the frames go on.
solitaire::SolverLimits after_round() {
    solitaire::SolverLimits l;
    l.maxStates = 500'000;
    l.maxTime = std::chrono::milliseconds(3000);
    return l;
}
const solitaire::Table& hard_deal() {
    static const solitaire::Table deal = solitaire::deal_of(5, 3);
    return deal;
}

void BM_VerdictWithinTheFrame(benchmark::State& state) {
    Table t;
    for (auto _ : state) {
        benchmark::DoNotOptimize(solitaire::Solver(after_round()).solve(hard_deal()));
        t.runtime.advance(t.runtime.frameMs());
    }
}
BENCHMARK(BM_VerdictWithinTheFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FrameWhileTheVerdictIsWorkedOut(benchmark::State& state) {
    Table t(false);  // as the windowed app runs: a frame never waits for the verdict
    rt::Runtime& runtime = t.runtime;
    bool done = false;
    auto job = BackgroundSolve::verdict(runtime, hard_deal(), after_round(), [&](const solitaire::Verdict&) { done = true; });
    for (auto _ : state) {
        runtime.advance(runtime.frameMs());
        if (done) {
            done = false;
            job = BackgroundSolve::verdict(runtime, hard_deal(), after_round(), [&](const solitaire::Verdict&) { done = true; });
        }
    }
    job->cancel();
}
BENCHMARK(BM_FrameWhileTheVerdictIsWorkedOut)->Unit(benchmark::kMicrosecond);

}  // namespace

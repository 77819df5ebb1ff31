// Cost of one frame: update (clock, playheads, tweens) and headless render of a busy table.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "runtime/headless/headless_backend.hpp"
#include "runtime/runtime.hpp"
#include "runtime/shape.hpp"
#include "runtime/text_field.hpp"

namespace {

constexpr int kElements = 500;
constexpr int kTweens = 100;

struct Table {
    Table() : runtime(config()) {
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
    static rt::RuntimeConfig config() {
        rt::RuntimeConfig c;
        c.dataDir = std::filesystem::temp_directory_path() / "orvanta-bench";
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

}  // namespace

// Cost of a frame on the real screens after one change: the sign-in screen, the lobby and a
// dealt solitaire table, each with one element changed per frame, updated and rendered headless;
// and a frame of each table animation running on the dealt table (a card's flight, a card
// turned over, a winning glow, a burst of stars, the won round's cascade of the whole deck, a
// run of cards dragged) and of the lobby's coins counting up.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>

#include "app_settings.hpp"
#include "common/Globe.hpp"
#include "common/coin_count.hpp"
#include "common/table_motion.hpp"
#include "orvanta_app.hpp"
#include "runtime/headless/headless_backend.hpp"
#include "runtime/runtime.hpp"
#include "runtime/script_driver.hpp"
#include "runtime/text_field.hpp"
#include "support/known_player.hpp"

namespace {

struct Screen {
    explicit Screen(const std::function<void(rt::Runtime&)>& open) : runtime(config()) {
        Globe::renewForTests();
        define_app_settings(runtime.settings());
        runtime.settings().set("web_host", "http://127.0.0.1:9");  // nothing answers; no call is made
        runtime.setKeepAwakeHook([](bool) { return true; });
        if (install_app(runtime)) std::abort();
        runtime.advanceFrames(1);
        open(runtime);
        runtime.advance(3000);  // entrance animations finish
    }
    static rt::RuntimeConfig config() {
        rt::RuntimeConfig c;
        c.dataDir = std::filesystem::temp_directory_path() / "orvanta-screens-bench";
        c.seed = 3;
        return c;
    }
    rt::Element& find(const std::string& path) {
        rt::Element* e = rt::ScriptDriver::resolve(runtime, path);
        if (!e) std::abort();
        return *e;
    }
    rt::Runtime runtime;
};

/// One frame per iteration: `change` alters one element, then update and render.
void frame_after_one_change(benchmark::State& state, Screen& screen, const std::function<void(int)>& change) {
    rt::HeadlessBackend backend(screen.runtime);
    backend.render();  // warm the caches, as a running game would have
    int i = 0;
    for (auto _ : state) {
        change(++i);
        screen.runtime.advanceFrames(1);
        backend.render();
    }
}

/// The lobby of a signed-in player.
void open_lobby(rt::Runtime&) {
    enter_lobby_as_known_player();
}

void BM_SignInOneChange(benchmark::State& state) {
    Screen s([](rt::Runtime&) {});
    rt::Element& button = s.find("register_mc");
    const double x = button.x;
    frame_after_one_change(state, s, [&](int i) { button.x = x + (i % 2); });
}
BENCHMARK(BM_SignInOneChange)->Unit(benchmark::kMillisecond);

void BM_LobbyOneChange(benchmark::State& state) {
    Screen s(open_lobby);
    auto& coins = static_cast<rt::TextField&>(s.find("coins_txt"));
    frame_after_one_change(state, s, [&](int i) { coins.text = std::to_string(4200 + i % 2); });
}
BENCHMARK(BM_LobbyOneChange)->Unit(benchmark::kMillisecond);

void BM_DealtTableOneChange(benchmark::State& state) {
    Screen s([](rt::Runtime& r) {
        if (open_table(r, "solitaire1")) std::abort();
    });
    rt::Element& card = s.find("card_2_1");
    const double x = card.x;
    frame_after_one_change(state, s, [&](int i) { card.x = x + (i % 2); });
}
BENCHMARK(BM_DealtTableOneChange)->Unit(benchmark::kMillisecond);

/// One frame per iteration of the dealt table while an animation runs; `start` begins it
/// again every `every` frames, so each frame measured is a frame of the animation.
void animation_frames(benchmark::State& state, int every, const std::function<void(Screen&)>& start) {
    Screen s([](rt::Runtime& r) {
        if (open_table(r, "solitaire1")) std::abort();
    });
    rt::HeadlessBackend backend(s.runtime);
    backend.render();
    int i = 0;
    for (auto _ : state) {
        if (i++ % every == 0) start(s);
        s.runtime.advanceFrames(1);
        backend.render();
    }
}

constexpr int kFps = 30;
int frames_of(double seconds) {
    return static_cast<int>(seconds * kFps) + 1;
}

void BM_CardFlightFrame(benchmark::State& state) {
    animation_frames(state, frames_of(table_motion::kFlightSeconds), [](Screen& s) {
        table_motion::fly_in(s.find("card_2_1"), {700, 70}, 0);
    });
}
BENCHMARK(BM_CardFlightFrame)->Unit(benchmark::kMillisecond);

void BM_CardTurnFrame(benchmark::State& state) {
    animation_frames(state, frames_of(2 * table_motion::kTurnSeconds), [](Screen& s) {
        table_motion::turn_over(s.find("card_2_1"), s.runtime.art().build("card0"), 0);
    });
}
BENCHMARK(BM_CardTurnFrame)->Unit(benchmark::kMillisecond);

void BM_WinGlowFrame(benchmark::State& state) {
    // The glow pulses until the round is cleared: started once, measured while it runs.
    animation_frames(state, 1 << 30, [](Screen& s) { table_motion::glow(s.find("card_2_1")); });
}
BENCHMARK(BM_WinGlowFrame)->Unit(benchmark::kMillisecond);

void BM_StarBurstFrame(benchmark::State& state) {
    animation_frames(state, frames_of(table_motion::kBurstSeconds), [](Screen& s) {
        table_motion::burst(s.find("root"), {400, 240});
    });
}
BENCHMARK(BM_StarBurstFrame)->Unit(benchmark::kMillisecond);

void BM_WinCascadeFrame(benchmark::State& state) {
    // The whole deck, as a won round sends it off the foundations: each card shown again at
    // each start, since the cascade hides the cards it sets off.
    const double seconds = 52 * table_motion::kCascadeStagger + table_motion::kCascadeFall + table_motion::kCascadeSlip;
    animation_frames(state, frames_of(seconds), [](Screen& s) {
        std::vector<rt::Element*> deck;
        for (int rank = 13; rank >= 1; --rank)
            for (int suit = 1; suit <= 4; ++suit) {
                rt::Element& c = s.find("card_" + std::to_string(suit) + "_" + std::to_string(rank));
                c.visible = true;
                deck.push_back(&c);
            }
        rt::Element& table = *deck.front()->parent();
        table_motion::cascade(table, deck, table.getChildByName("complete_mc"));
    });
}
BENCHMARK(BM_WinCascadeFrame)->Unit(benchmark::kMillisecond);

void BM_CardDragFrame(benchmark::State& state) {
    // The dealt table with dragging on: pile 7's face-up card held and moved every frame for
    // half a second over the table, then let go over nothing, so that it glides back.
    Screen s([](rt::Runtime& r) {
        r.settings().set("solitaire_drag", "on");
        if (open_table(r, "solitaire1")) std::abort();
    });
    rt::Element* top = nullptr;
    for (const auto& c : s.find("card_2_1").parent()->children())
        if (c->x == 640 && c->mouseEnabled && c->visible) top = c.get();  // pile 7's open card
    if (!top) std::abort();
    const rt::Point grip{top->x, top->y - 30};
    rt::HeadlessBackend backend(s.runtime);
    backend.render();
    rt::Input& input = s.runtime.input();
    int i = 0;
    for (auto _ : state) {
        const int step = i++ % kFps;
        if (step == 0)
            input.pointerDown(grip);
        else if (step < kFps / 2)
            input.pointerMove({grip.x - 20.0 * step, grip.y + 8.0 * step});
        else if (step == kFps / 2) {
            if (top->x == grip.x) std::abort();  // the card must have followed the pointer  // the card must have followed the pointer
            input.pointerUp(input.position());
        }
        s.runtime.advanceFrames(1);
        backend.render();
    }
}
BENCHMARK(BM_CardDragFrame)->Unit(benchmark::kMillisecond);

void BM_LobbyCoinCountFrame(benchmark::State& state) {
    Screen s(open_lobby);
    auto& coins = static_cast<rt::TextField&>(s.find("coins_txt"));
    rt::HeadlessBackend backend(s.runtime);
    backend.render();
    int i = 0;
    const int every = frames_of(coin_count::kSeconds);
    for (auto _ : state) {
        if (i++ % every == 0) {
            coins.text = "4,200";
            coin_count::show(&coins, 9800);
        }
        s.runtime.advanceFrames(1);
        backend.render();
    }
}
BENCHMARK(BM_LobbyCoinCountFrame)->Unit(benchmark::kMillisecond);

}  // namespace

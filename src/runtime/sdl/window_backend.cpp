#include "runtime/sdl/window_backend.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <map>
#include <utility>
#include <vector>

#include "runtime/log.hpp"
#include "runtime/sdl/sdl_painter.hpp"
#include "runtime/keyboard.hpp"
#include "runtime/text_field.hpp"

namespace rt {

namespace {
KeyPress key_press(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyPress::Escape;
        case SDLK_BACKSPACE:
            return KeyPress::Backspace;
        case SDLK_HOME:
            return KeyPress::Home;
        case SDLK_AC_HOME:
            return KeyPress::DeviceHome;
        case SDLK_END:
            return KeyPress::End;
        case SDLK_LEFT:
            return KeyPress::Left;
        case SDLK_RIGHT:
            return KeyPress::Right;
        case SDLK_TAB:
            return KeyPress::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyPress::Enter;
        case SDLK_F1:
        case SDLK_MENU:
            return KeyPress::Menu;
        default:
            return KeyPress::Other;
    }
}

/// Synthesised tones for sounds that have no file, made once per class.
class Mixer {
public:
    Mixer() { open_ = Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024) == 0; }
    ~Mixer() {
        for (auto& [k, c] : chunks_) Mix_FreeChunk(c);
        if (open_) Mix_CloseAudio();
    }
    void play(const std::string& name, const SoundDef& def, int times) {
        if (!open_) return;
        auto it = chunks_.find(name);
        if (it == chunks_.end()) it = chunks_.emplace(name, make(def)).first;
        if (it->second) Mix_PlayChannel(-1, it->second, std::max(0, times - 1));
    }

private:
    Mix_Chunk* make(const SoundDef& def) {
        if (!def.file.empty()) return Mix_LoadWAV(def.file.c_str());
        int n = static_cast<int>(44100 * def.ms / 1000.0);
        auto* buf = static_cast<Sint16*>(SDL_malloc(static_cast<std::size_t>(n) * sizeof(Sint16)));
        for (int i = 0; i < n; ++i) {
            double env = 1.0 - static_cast<double>(i) / n;
            buf[i] = static_cast<Sint16>(8000 * env * std::sin(2 * M_PI * def.toneHz * i / 44100.0));
        }
        return Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(buf), static_cast<Uint32>(n * sizeof(Sint16)));
    }
    bool open_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
};

Point to_stage(Runtime& rt, SDL_Window* w, int x, int y) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(w, &ww, &wh);
    Placement p = place_stage(rt.stage(), ww, wh);
    return {(x - p.ox) / p.sx, (y - p.oy) / p.sy};
}
}  // namespace

namespace {
/// Whether SDL fell back to a video driver that shows nothing, unasked.
bool invisible_driver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!driver || (asked && *asked)) return false;
    return std::string(driver) == "offscreen" || std::string(driver) == "dummy";
}

int cannot_open(const std::string& why) {
    std::cerr << "cannot open a window: " << why << "\n"
              << "(run with --headless where there is no display)\n";
    return 2;
}

/// The picture of the stage kept between frames: only what changed is drawn into it, and it
/// is shown again whenever the window needs its pixels.
class FrameTarget {
public:
    explicit FrameTarget(SDL_Renderer* r) : renderer_(r) {}
    ~FrameTarget() { drop(); }
    /// A picture of the output's size; false when the renderer cannot draw into one (then every
    /// paint draws everything into the window itself).
    bool fit(int w, int h) {
        if (tex_ && w == w_ && h == h_) return true;
        drop();
        tex_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        w_ = w;
        h_ = h;
        fresh_ = true;
        return tex_ != nullptr;
    }
    /// True once after the picture was made anew (its pixels are undefined).
    bool takeFresh() { return std::exchange(fresh_, false); }
    void drop() {
        if (tex_) SDL_DestroyTexture(tex_);
        tex_ = nullptr;
    }
    SDL_Texture* texture() const { return tex_; }

private:
    SDL_Renderer* renderer_;
    SDL_Texture* tex_ = nullptr;
    int w_ = 0, h_ = 0;
    bool fresh_ = true;
};
}  // namespace

int run_window(Runtime& rt, const WindowOptions& options, ScriptDriver* script) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0 &&
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return cannot_open(SDL_GetError());
    if (invisible_driver()) {
        SDL_Quit();
        return cannot_open("no display found (DISPLAY or WAYLAND_DISPLAY is not set)");
    }
    // On a high-density screen the renderer's output is the screen's own pixels, and the stage
    // (vector art, text) is drawn for them rather than stretched; taps stay in window points.
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.width, options.height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::string why = SDL_GetError();
        SDL_Quit();
        return cannot_open(why);
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_Quit();
        return cannot_open(why);
    }
    int exit_code = 0;
    {
        Mixer mixer;
        rt.sound().setOutput([&mixer](const std::string& n, const SoundDef& d, int times) { mixer.play(n, d, times); });
        rt.setKeepAwakeHook([](bool on) {
            if (on)
                SDL_DisableScreenSaver();
            else
                SDL_EnableScreenSaver();
            return true;
        });
        SdlPainter painter(renderer, 1, 1);
        FrameTarget frame(renderer);
        auto shot = [&rt](const std::filesystem::path& f, int w, int h) {
            if (w < 1 || h < 1) w = static_cast<int>(rt.stage().width()), h = static_cast<int>(rt.stage().height());
            return save_stage_png(rt.stage(), f, w, h);
        };
        SDL_StartTextInput();
        auto start = std::chrono::steady_clock::now();
        auto real_ms = [&start] {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        };
        double script_resume_ms = 0;
        bool script_running = script != nullptr;
        bool show_again = true;
        auto handle = [&](const SDL_Event& ev) {
            switch (ev.type) {
                case SDL_QUIT:
                    rt.quit();
                    break;
                case SDL_WINDOWEVENT:
                    show_again = true;  // exposed, resized, restored: the window needs its pixels
                    break;
                case SDL_RENDER_TARGETS_RESET:
                case SDL_RENDER_DEVICE_RESET:
                    frame.drop();
                    show_again = true;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (ev.button.button == SDL_BUTTON_LEFT)
                        rt.input().pointerDown(to_stage(rt, window, ev.button.x, ev.button.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.button == SDL_BUTTON_LEFT)
                        rt.input().pointerUp(to_stage(rt, window, ev.button.x, ev.button.y));
                    break;
                case SDL_MOUSEMOTION:
                    rt.input().pointerMove(to_stage(rt, window, ev.motion.x, ev.motion.y));
                    break;
                case SDL_TEXTINPUT:
                    rt.input().typeText(ev.text.text);
                    break;
                case SDL_KEYDOWN: {
                    press_key(rt, key_press(ev.key.keysym.sym));
                    break;
                }
                default:
                    break;
            }
        };
        while (!rt.quitRequested()) {
            // Sleep until the next frame or timer is due, unless an event comes first.
            SDL_Event ev;
            double wait = std::clamp(rt.nextDueMs() - real_ms(), 0.0, 100.0);
            if (SDL_WaitEventTimeout(&ev, static_cast<int>(std::ceil(wait)))) {
                handle(ev);
                while (SDL_PollEvent(&ev)) handle(ev);
            }
            double behind = real_ms() - rt.scheduler().nowMs();
            if (behind > 0) rt.advance(std::min(behind, 250.0));  // a stall never replays minutes of frames
            if (script_running && rt.scheduler().nowMs() >= script_resume_ms) {
                auto step = script->run(rt, shot);
                if (step.kind == ScriptDriver::Step::Failed) {
                    std::cerr << step.error << "\n";
                    exit_code = 1;
                    rt.quit();
                } else if (step.kind == ScriptDriver::Step::Wait) {
                    script_resume_ms = rt.scheduler().nowMs() + std::max(step.waitMs, rt.frameMs());
                } else {
                    script_running = false;
                    rt.quit();  // a script run ends with its script, as it does headless
                }
            }
            int ow = 1, oh = 1;
            SDL_GetRendererOutputSize(renderer, &ow, &oh);
            bool kept = frame.fit(ow, oh);
            if (!kept || frame.takeFresh()) painter.repaintAll();
            Placement place = place_stage(rt.stage(), ow, oh);
            painter.setScale(place.sx, place.sy, place.ox, place.oy);
            painter.setTarget(frame.texture());
            bool drawn = painter.paintStage(rt.stage());
            if (!drawn && !show_again) continue;  // nothing changed: no painting at all
            if (kept) SDL_RenderCopy(renderer, frame.texture(), nullptr, nullptr);
            SDL_RenderPresent(renderer);
            show_again = false;
        }
        rt.sound().setOutput({});
        rt.setKeepAwakeHook({});
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return exit_code;
}

}  // namespace rt

#include "runtime/sdl/window_backend.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/desktop_settings.hpp"
#include "runtime/log.hpp"
#include "runtime/sdl/audio_device.hpp"
#include "runtime/sdl/sdl_painter.hpp"
#include "runtime/stage_placement.hpp"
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

/// The keys of the player's desktop choices, if `k` is one.
std::optional<DesktopKey> desktop_key(SDL_Keycode k) {
    switch (k) {
        case SDLK_F11:
            return DesktopKey::F11;
        case SDLK_F10:
            return DesktopKey::F10;
        case SDLK_AUDIOMUTE:
            return DesktopKey::MuteKey;
        case SDLK_VOLUMEDOWN:
            return DesktopKey::VolumeDownKey;
        case SDLK_VOLUMEUP:
            return DesktopKey::VolumeUpKey;
        case SDLK_m:
            return DesktopKey::M;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            return DesktopKey::Minus;
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS:
            return DesktopKey::Plus;
        default:
            return std::nullopt;
    }
}

bool is_fullscreen(SDL_Window* w) {
    return (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

/// Saves what the window shows (bars included) as a PNG.
std::optional<std::string> save_window_png(SDL_Renderer* r, SDL_Texture* frame, const std::filesystem::path& file) {
    int w = 0, h = 0;
    SDL_QueryTexture(frame, nullptr, nullptr, &w, &h);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return std::string("cannot make a surface: ") + SDL_GetError();
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    SDL_SetRenderTarget(r, frame);
    std::optional<std::string> err;
    if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) != 0)
        err = std::string("cannot read the window's pixels: ") + SDL_GetError();
    SDL_SetRenderTarget(r, previous);
    if (!err && IMG_SavePNG(surface, file.c_str()) != 0) err = "cannot write " + file.string() + ": " + IMG_GetError();
    SDL_FreeSurface(surface);
    return err;
}
/// What a script's "window STATE" line finds wrong with what the window shows: fullscreen or
/// windowed, and the stage kept in its shape (letterbox) or stretched to fill it (exact).
std::optional<std::string> window_state_error(const std::string& state, bool full, const Placement& at,
                                              const Stage& stage) {
    const bool kept_shape = std::fabs(at.sx - at.sy) < 1e-6;
    const bool filled = at.ox == 0 && at.oy == 0;
    std::string shows = std::string(full ? "fullscreen" : "windowed") + ", the stage " +
                        (kept_shape ? "kept in shape" : "stretched") + (filled ? "" : " with bars") + " (" +
                        number_text(stage.width() * at.sx) + " x " + number_text(stage.height() * at.sy) + " pixels)";
    bool holds;
    if (state == "fullscreen" || state == "windowed")
        holds = full == (state == "fullscreen");
    else if (state == "letterbox")
        holds = kept_shape;
    else if (state == "exact")
        holds = filled;
    else
        return "window takes fullscreen, windowed, letterbox or exact, not '" + state + "'";
    if (holds) return std::nullopt;
    return "expected the window " + state + ", but it shows " + shows;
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
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return cannot_open(SDL_GetError());
    if (invisible_driver()) {
        SDL_Quit();
        return cannot_open("no display found (DISPLAY or WAYLAND_DISPLAY is not set)");
    }
    Settings& settings = rt.settings();
    WindowGeometry place = remembered_geometry(settings);
    // On a high-density screen the renderer's output is the screen's own pixels, and the stage
    // (vector art, text) is drawn for them rather than stretched; taps stay in window points.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (fullscreen(settings) ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), place.x.value_or(SDL_WINDOWPOS_CENTERED),
                                          place.y.value_or(SDL_WINDOWPOS_CENTERED), place.width, place.height, flags);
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
        AudioDevice audio;
        bool show_again = true;
        rt.sound().setOutput([&audio](const std::string& n, const SoundDef& d, int times, double gain) {
            audio.play(n, d, times, gain);
        });
        // The place of the window as last seen in a window (not fullscreen, not maximised).
        auto keep_place = [&] {
            if (is_fullscreen(window) || (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED)) return;
            int x = 0, y = 0;
            SDL_GetWindowPosition(window, &x, &y);
            SDL_GetWindowSize(window, &place.width, &place.height);
            place.x = x;
            place.y = y;
        };
        // The window's part of a choice (the settings already hold it), wherever it was made.
        rt.setChoiceHook([&](DesktopChoice c) {
            if (c == DesktopChoice::ToggleFullscreen) {
                keep_place();  // the window is not fullscreen yet
                SDL_SetWindowFullscreen(window, fullscreen(settings) ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            }
            show_again = true;
        });
        auto to_stage = [&](int x, int y) {
            int ww = 1, wh = 1;
            SDL_GetWindowSize(window, &ww, &wh);
            return place_stage(rt.stage(), ww, wh, letterboxed(settings)).toStage({double(x), double(y)});
        };
        rt.setKeepAwakeHook([](bool on) {
            if (on)
                SDL_DisableScreenSaver();
            else
                SDL_EnableScreenSaver();
            return true;
        });
        SdlPainter painter(renderer, 1, 1);
        FrameTarget frame(renderer);
        Placement shown_at{1, 1, 0, 0};  // where the last paint put the stage
        // Paints the frame as it stands, so that the shot holds what a player would see now.
        auto paint = [&] {
            int ow = 1, oh = 1;
            SDL_GetRendererOutputSize(renderer, &ow, &oh);
            bool kept = frame.fit(ow, oh);
            if (!kept || frame.takeFresh()) painter.repaintAll();
            Placement at = place_stage(rt.stage(), ow, oh, letterboxed(settings));
            shown_at = at;
            painter.setScale(at.sx, at.sy, at.ox, at.oy);
            painter.setTarget(frame.texture());
            return std::make_pair(kept, painter.paintStage(rt.stage()));
        };
        auto shot = [&](const std::filesystem::path& f, int w, int h) -> std::optional<std::string> {
            if (w > 0 && h > 0) return save_stage_png(rt.stage(), f, w, h);  // a size asked for
            if (paint().first) {
                show_again = true;
                return save_window_png(renderer, frame.texture(), f);
            }
            return save_stage_png(rt.stage(), f, static_cast<int>(rt.stage().width()),
                                  static_cast<int>(rt.stage().height()));
        };
        if (script)
            script->addCommand("window", [&](const std::string& state) -> std::optional<std::string> {
                return window_state_error(state, is_fullscreen(window), shown_at, rt.stage());
            });
        SDL_StartTextInput();
        auto start = std::chrono::steady_clock::now();
        auto real_ms = [&start] {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        };
        double script_resume_ms = 0;
        std::optional<std::uint64_t> painted_at;
        bool script_running = script != nullptr;
        auto handle = [&](const SDL_Event& ev) {
            rt.noteActivity();
            switch (ev.type) {
                case SDL_QUIT:
                    rt.quit();
                    break;
                case SDL_WINDOWEVENT:
                    show_again = true;  // exposed, resized, restored: the window needs its pixels
                    if (ev.window.event == SDL_WINDOWEVENT_MOVED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                        keep_place();
                    break;
                case SDL_RENDER_TARGETS_RESET:
                case SDL_RENDER_DEVICE_RESET:
                    frame.drop();
                    show_again = true;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (ev.button.button == SDL_BUTTON_LEFT)
                        rt.input().pointerDown(to_stage(ev.button.x, ev.button.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.button == SDL_BUTTON_LEFT)
                        rt.input().pointerUp(to_stage(ev.button.x, ev.button.y));
                    break;
                case SDL_MOUSEMOTION:
                    rt.input().pointerMove(to_stage(ev.motion.x, ev.motion.y));
                    break;
                case SDL_TEXTINPUT:
                    rt.input().typeText(ev.text.text);
                    break;
                case SDL_KEYDOWN: {
                    if (auto k = desktop_key(ev.key.keysym.sym)) {
                        if (auto c = desktop_choice(*k, rt.input().focus() != nullptr)) {
                            if (!ev.key.repeat) rt.choose(*c);
                            break;
                        }
                    }
                    press_key(rt, key_press(ev.key.keysym.sym));
                    break;
                }
                default:
                    break;
            }
        };
        while (!rt.quitRequested()) {
            // Sleep until the next frame or timer is due, unless an event comes first; while
            // frames have nothing to do, until the next timer or script line (the frames
            // skipped are run when the clock catches up, and do nothing).
            SDL_Event ev;
            double due = rt.nextWorkMs();
            if (script_running) due = std::min(due, std::max(script_resume_ms, rt.nextDueMs()));
            double wait = std::clamp(due - real_ms(), 0.0, 1000.0);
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
            // Nothing ran since the last paint: the stage is as it was, and not even looked at.
            if (painted_at == rt.activity() && !show_again) continue;
            painted_at = rt.activity();
            auto [kept, drawn] = paint();
            if (!drawn && !show_again) continue;  // nothing changed: no painting at all
            if (kept) SDL_RenderCopy(renderer, frame.texture(), nullptr, nullptr);
            SDL_RenderPresent(renderer);
            show_again = false;
        }
        keep_place();
        rt.remember(keep_geometry(settings, place));
        rt.setChoiceHook({});
        rt.sound().setOutput({});
        rt.setKeepAwakeHook({});
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return exit_code;
}

}  // namespace rt

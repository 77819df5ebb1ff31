#pragma once
// The runtime the app runs on: stage, clock, tweens, input, keys, storage, HTTP, art, sound
// and random source. A backend (window or headless) drives it; the app never sees which.

#include <filesystem>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "runtime/art_library.hpp"
#include "runtime/desktop_settings.hpp"
#include "runtime/http_client.hpp"
#include "runtime/input.hpp"
#include "runtime/random_source.hpp"
#include "runtime/scheduler.hpp"
#include "runtime/settings.hpp"
#include "runtime/sound.hpp"
#include "runtime/stage.hpp"
#include "runtime/storage.hpp"
#include "runtime/tweens.hpp"

namespace rt {

enum class Key { Back, Menu, Home, Other };

inline const std::string KEY_DOWN = "keyDown";

struct KeyEvent : Event {
    explicit KeyEvent(Key k) : Event(KEY_DOWN), key(k) {}
    Key key;
};

/// Heard by the application object after each of the player's desktop choices.
inline const std::string DESKTOP_CHOICE = "desktopChoice";

struct DesktopChoiceEvent : Event {
    explicit DesktopChoiceEvent(DesktopChoice c) : Event(DESKTOP_CHOICE), choice(c) {}
    DesktopChoice choice;
};

struct RuntimeConfig {
    double width = 800, height = 480;
    int fps = 30;
    std::filesystem::path dataDir;
    /// Headless: each frame waits for HTTP transfers to finish, so virtual time and network
    /// answers stay in a fixed order.
    bool settleNetworkEachFrame = true;
    std::uint64_t seed = 1;
};

class Runtime {
public:
    explicit Runtime(RuntimeConfig config);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    const RuntimeConfig& config() const { return config_; }
    Stage& stage() { return *stage_; }
    Scheduler& scheduler() { return scheduler_; }
    Tweens& tweens() { return tweens_; }
    Input& input() { return input_; }
    HttpClient& http() { return http_; }
    ArtLibrary& art() { return art_; }
    Sound& sound() { return sound_; }
    Storage& storage() { return storage_; }
    Settings& settings() { return settings_; }
    RandomSource& random() { return *random_; }
    void setRandom(std::unique_ptr<RandomSource> r) { random_ = std::move(r); }

    /// The application object: device keys arrive here as KEY_DOWN.
    EventDispatcher& application() { return application_; }
    /// A device key went down. Handlers run first; Back then leaves the app unless a handler
    /// prevented that.
    void keyDown(Key k);

    /// One of the player's desktop choices, whether a key, the on-screen sound control or a
    /// script made it: the settings and the sound follow it, the file named by
    /// rememberChoicesIn keeps it, the backend shows it (fullscreen, the scale), and the
    /// application hears DESKTOP_CHOICE (a control shows the new state).
    void choose(DesktopChoice c);
    /// Where the player's choices are remembered (empty: for this run only).
    void rememberChoicesIn(std::filesystem::path file) { choicesFile_ = std::move(file); }
    /// Writes the settings `keys` back to that file (a failure is only logged).
    void remember(const std::vector<std::string>& keys);
    /// The backend's part of a choice, once the settings hold it.
    void setChoiceHook(std::function<void(DesktopChoice)> hook) { choiceHook_ = std::move(hook); }

    /// Asks to keep the screen awake. False when the device cannot.
    bool keepAwake(bool on);
    void setKeepAwakeHook(std::function<bool(bool)> hook) { keepAwake_ = std::move(hook); }
    bool keptAwake() const { return keptAwake_; }

    void quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    /// Moves time on by `ms`: timers, delayed calls and frames run in time order.
    void advance(double ms);
    /// Runs exactly `n` more frames (and every timer due before the last of them).
    void advanceFrames(int n = 1);
    std::int64_t frameCount() const { return frames_; }
    /// When the next frame or timer is due, in milliseconds of the runtime's clock.
    double nextDueMs() const { return std::min(frameTimeUs(frames_ + 1), scheduler_.nextDueUs()) / 1000.0; }
    /// When the next timer is due, or the next frame when frames have work (see framesIdle):
    /// how long a backend may sleep before it has to move the clock on.
    double nextWorkMs() const { return framesIdle() ? scheduler_.nextDueUs() / 1000.0 : nextDueMs(); }
    /// Whether frames would do nothing now: nothing moves, plays, listens to frames or talks to
    /// the network, and nothing ran since the last frame.
    bool framesIdle() const;
    double frameMs() const { return 1000.0 / config_.fps; }

    /// Moves on whenever something ran that may have changed what the stage shows: a timer or
    /// delayed call, a frame in which something moves, listens to frames or talks to the
    /// network, or what a backend reports with noteActivity() (input, a script line). A
    /// backend that saw the same figure at its last paint has nothing new to draw.
    std::uint64_t activity() const { return activity_; }
    void noteActivity() { ++activity_; }

    /// Platform services (SDK stand-ins and the like) that the app reaches through its runtime.
    template <class T>
    void provide(std::shared_ptr<T> service) {
        services_[std::type_index(typeid(T))] = std::move(service);
    }
    template <class T>
    T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    /// Network links besides HTTP (the room-server client) move on here once a frame, right
    /// after HTTP; `settle` is true when each frame waits for answers (headless).
    void addPump(const void* owner, std::function<void(bool settle)> pump);
    void removePump(const void* owner);

    /// Expires as the runtime is destroyed: owners that may outlive it (app-wide singletons,
    /// services) check it before touching the runtime again.
    std::weak_ptr<const int> lifetime() const { return alive_; }

    /// Calls `fn` after `ms` (shorthand for the scheduler's delayed call).
    std::uint64_t delayedCall(double ms, std::function<void()> fn) { return scheduler_.delayedCall(ms, std::move(fn)); }

private:
    void runFrame();
    void advanceTo(std::int64_t target_us);
    std::int64_t frameTimeUs(std::int64_t frame) const { return frame * 1000000 / config_.fps; }

    RuntimeConfig config_;
    Scheduler scheduler_;
    Tweens tweens_;
    std::shared_ptr<Stage> stage_;
    Input input_;
    HttpClient http_;
    ArtLibrary art_;
    Sound sound_;
    Storage storage_;
    Settings settings_;
    std::unique_ptr<RandomSource> random_;
    EventDispatcher application_;
    std::function<bool(bool)> keepAwake_;
    std::filesystem::path choicesFile_;
    std::function<void(DesktopChoice)> choiceHook_;
    bool keptAwake_ = false;
    bool quit_ = false;
    std::int64_t frames_ = 0;
    std::uint64_t activity_ = 0;
    // The tree is searched for playing clips only after something ran, or while one plays:
    // an idle frame walks nothing.
    std::uint64_t searchedAt_ = ~std::uint64_t{0};
    bool clipsPlayed_ = false;
    std::uint64_t idleAt_ = ~std::uint64_t{0};  // the activity figure a frame last left
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<std::pair<const void*, std::function<void(bool)>>> pumps_;
    // Last, so it expires first: whatever a service or pump owner does while the runtime is
    // being torn down, it can tell the runtime is going.
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace rt

#pragma once
// The headless game's virtual clock, for the embedded web host: a round played on virtual
// time takes as long for the host's own clock as it does for the player.

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>

#include "runtime/runtime.hpp"

class EmbeddedClock {
public:
    explicit EmbeddedClock(rt::Runtime& rt) : rt_(rt) {
        rt.stage().addEventListener(rt::ENTER_FRAME, this, &EmbeddedClock::onFrame);
    }
    ~EmbeddedClock() { rt_.stage().removeEventListener(rt::ENTER_FRAME, this, &EmbeddedClock::onFrame); }
    /// Seconds since the epoch, moving with the virtual clock; safe on the host's threads and
    /// after this object is gone (it then stands still).
    std::function<std::int64_t()> reader() const {
        return [ms = ms_, start = start_] { return start + ms->load() / 1000; };
    }

private:
    void onFrame(rt::Event&) { *ms_ = static_cast<std::int64_t>(rt_.scheduler().nowMs()); }
    rt::Runtime& rt_;
    std::int64_t start_ = static_cast<std::int64_t>(std::time(nullptr));
    std::shared_ptr<std::atomic<std::int64_t>> ms_ = std::make_shared<std::atomic<std::int64_t>>(0);
};

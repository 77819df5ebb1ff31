#include "asio_clock.hpp"

#include "runtime/log.hpp"

namespace roomserver {

std::uint64_t AsioClock::schedule(double ms, std::function<void()> fn) {
    std::uint64_t id = ++next_;
    auto t = std::make_unique<boost::asio::steady_timer>(io_);
    t->expires_after(std::chrono::microseconds(static_cast<std::int64_t>(ms * 1000)));
    t->async_wait([this, id, fn = std::move(fn)](boost::system::error_code ec) {
        // A timer cancelled after it expired may still see its handler run: it counts only
        // while it is listed.
        if (ec || timers_.erase(id) == 0) return;
        try {
            fn();
        } catch (const std::exception& e) {
            // One table's timer never ends the world.
            rt::log::error(std::string("rooms: a timer failed: ") + e.what());
        }
    });
    timers_[id] = std::move(t);
    return id;
}

void AsioClock::cancel(std::uint64_t id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    // Destroying the timer cancels its wait; the aborted handler touches nothing of it.
    timers_.erase(it);
}

}  // namespace roomserver

#include "asio_clock.hpp"

namespace roomserver {

std::uint64_t AsioClock::schedule(double ms, std::function<void()> fn) {
    std::uint64_t id = ++next_;
    auto t = std::make_unique<boost::asio::steady_timer>(io_);
    t->expires_after(std::chrono::microseconds(static_cast<std::int64_t>(ms * 1000)));
    t->async_wait([this, id, fn = std::move(fn)](boost::system::error_code ec) {
        if (ec) return;
        timers_.erase(id);
        fn();
    });
    timers_[id] = std::move(t);
    return id;
}

void AsioClock::cancel(std::uint64_t id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->cancel();
    // Erased after the cancelled handler ran: the timer must outlive its wait.
    auto* raw = it->second.release();
    timers_.erase(it);
    boost::asio::post(io_, [raw] { delete raw; });
}

}  // namespace roomserver

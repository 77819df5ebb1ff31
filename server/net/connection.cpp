#include "connection.hpp"

#include <optional>
#include <vector>

namespace net {

Ticket::~Ticket() {
    if (registry_) registry_->leave(id_);
}

void Ticket::watch(std::weak_ptr<Connection> connection) {
    if (registry_) registry_->watch(id_, std::move(connection));
}

std::optional<Ticket> ConnectionRegistry::enter() {
    std::lock_guard lock(mutex_);
    if (live_.size() >= cap_) return std::nullopt;
    std::uint64_t id = next_++;
    live_.emplace(id, std::weak_ptr<Connection>());
    return Ticket(shared_from_this(), id);
}

void ConnectionRegistry::leave(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    live_.erase(id);
    if (live_.empty()) emptied_.notify_all();
}

void ConnectionRegistry::watch(std::uint64_t id, std::weak_ptr<Connection> c) {
    bool drain_now = false;
    {
        std::lock_guard lock(mutex_);
        auto it = live_.find(id);
        if (it == live_.end()) return;
        it->second = c;
        drain_now = draining_;
    }
    if (drain_now)
        if (auto s = c.lock()) s->drain();
}

void ConnectionRegistry::drainAll() {
    std::vector<std::shared_ptr<Connection>> targets;
    {
        std::lock_guard lock(mutex_);
        draining_ = true;
        for (auto& [id, weak] : live_)
            if (auto s = weak.lock()) targets.push_back(std::move(s));
    }
    // Outside the lock: a connection may leave (and lock) while draining.
    for (auto& s : targets) s->drain();
}

bool ConnectionRegistry::waitEmpty(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return emptied_.wait_for(lock, timeout, [this] { return live_.empty(); });
}

std::size_t ConnectionRegistry::size() const {
    std::lock_guard lock(mutex_);
    return live_.size();
}

}  // namespace net

#include "runtime/event.hpp"

#include <algorithm>

namespace rt {

void EventDispatcher::dropExpired() {
    std::erase_if(listeners_, [](const Listener& l) { return l.expired(); });
}

void EventDispatcher::attach(const std::string& type, HandlerKey key, std::function<void(Event&)> fn,
                             std::weak_ptr<void> life) {
    // A dead owner's address may be reused by a new one: forget dead owners first.
    dropExpired();
    for (const auto& l : listeners_)
        if (l.type == type && l.key == key) return;
    bool weak = !life.expired();  // an empty life means a plain (strong) attachment
    Listener l{type, key, std::move(fn), weak, std::move(life)};
    listeners_.push_back(std::move(l));
}

void EventDispatcher::detach(const std::string& type, const HandlerKey& key) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [&](const Listener& l) { return l.type == type && l.key == key; });
    if (it != listeners_.end()) listeners_.erase(it);
}

void EventDispatcher::detachAll(const void* owner) {
    std::erase_if(listeners_, [&](const Listener& l) { return l.key.owner == owner; });
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    return listenerCount(type) > 0;
}

std::size_t EventDispatcher::listenerCount(const std::string& type) const {
    return static_cast<std::size_t>(std::count_if(listeners_.begin(), listeners_.end(),
                                                  [&](const Listener& l) { return l.type == type && !l.expired(); }));
}

void EventDispatcher::dispatchEvent(Event& e) {
    dropExpired();
    // The snapshot keeps each callable alive even if its listener is detached mid-delivery.
    std::vector<std::function<void(Event&)>> snapshot;
    for (const auto& l : listeners_)
        if (l.type == e.type) snapshot.push_back(l.call);
    for (auto& call : snapshot) call(e);
}

}  // namespace rt

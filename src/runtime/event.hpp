#pragma once
// Events and the one dispatcher that every event source in the system uses.

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class Element;

/// Base of every event. Display-tree events also carry their target.
struct Event {
    explicit Event(std::string t) : type(std::move(t)) {}
    virtual ~Event() = default;

    std::string type;
    /// The element the event happened to (display-tree events only).
    Element* target = nullptr;
    /// The element whose handlers are running now.
    Element* currentTarget = nullptr;

    /// Suppresses the runtime's default action (for example leaving the app on Back).
    void preventDefault() { default_prevented = true; }
    /// Stops a bubbling event after the current element's handlers.
    void stopPropagation() { propagation_stopped = true; }

    bool default_prevented = false;
    bool propagation_stopped = false;
};

/// Identity of a handler: the object that owns it plus which of its members it is.
/// Attaching the same identity twice changes nothing.
struct HandlerKey {
    const void* owner = nullptr;
    std::array<unsigned char, 16> member{};
    bool operator==(const HandlerKey& o) const { return owner == o.owner && member == o.member; }

    template <class Owner, class Member>
    static HandlerKey of(const Owner* owner, Member m) {
        static_assert(sizeof(Member) <= 16, "member pointer larger than expected");
        HandlerKey k;
        k.owner = owner;
        std::memcpy(k.member.data(), &m, sizeof(Member));
        return k;
    }
};

/// Delivers events to handlers attached per event type.
///
/// Delivery rules, the same for every source (gateway answers, the app bus, taps, timers):
/// handlers run in attach order; the set is taken when delivery starts (a handler attached
/// during delivery first hears the next event, one detached during delivery still runs for the
/// current one); attaching twice changes nothing; detaching what is not attached does nothing;
/// an event dispatched from inside a handler is delivered at once, nested in the first.
class EventDispatcher {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    virtual ~EventDispatcher() = default;

    /// Attaches `owner->member` for events of `type`. Ev must be the event class delivered.
    template <class Owner, class Ev>
    void addEventListener(const std::string& type, Owner* owner, void (Owner::*member)(Ev&)) {
        attach(type, HandlerKey::of(owner, member), [owner, member](Event& e) {
            if (auto* ev = dynamic_cast<Ev*>(&e)) (owner->*member)(*ev);
        });
    }

    template <class Owner, class Ev>
    void removeEventListener(const std::string& type, Owner* owner, void (Owner::*member)(Ev&)) {
        detach(type, HandlerKey::of(owner, member));
    }

    /// Attaches `owner->member` only for as long as `owner` lives elsewhere (weak attachment).
    template <class Owner, class Ev>
    void addWeakEventListener(const std::string& type, const std::shared_ptr<Owner>& owner,
                              void (Owner::*member)(Ev&)) {
        std::weak_ptr<Owner> weak = owner;
        attach(
            type, HandlerKey::of(owner.get(), member),
            [weak, member](Event& e) {
                if (auto o = weak.lock())
                    if (auto* ev = dynamic_cast<Ev*>(&e)) ((*o).*member)(*ev);
            },
            weak);
    }

    /// Attaches a callable under an explicit identity (for code that is not a member function).
    void attach(const std::string& type, HandlerKey key, std::function<void(Event&)> fn, std::weak_ptr<void> life = {});
    void detach(const std::string& type, const HandlerKey& key);
    /// Detaches every handler that `owner` attached here.
    void detachAll(const void* owner);

    bool hasEventListener(const std::string& type) const;
    std::size_t listenerCount(const std::string& type) const;

    /// Delivers `e` to this dispatcher's handlers of `e.type`.
    void dispatchEvent(Event& e);

private:
    struct Listener {
        std::string type;
        HandlerKey key;
        std::function<void(Event&)> call;
        bool weak = false;
        std::weak_ptr<void> life;
        bool expired() const { return weak && life.expired(); }
    };
    void dropExpired();
    std::vector<Listener> listeners_;
};

}  // namespace rt

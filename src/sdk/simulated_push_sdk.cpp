#include "sdk/simulated_push_sdk.hpp"

namespace sdk {

void SimulatedPushSdk::init(const std::string& app_id, const std::string& sender_number, bool on) {
    appId_ = app_id;
    sender_ = sender_number;
    on_ = on;
}

void SimulatedPushSdk::subscribe(std::weak_ptr<PushListener> listener) {
    listeners_.push_back(std::move(listener));
}

void SimulatedPushSdk::deliver(Kind kind, const std::string& payload) {
    if (!on_) return;  // a service that was never switched on delivers nothing
    auto snapshot = listeners_;
    for (auto& w : snapshot) {
        auto l = w.lock();
        if (!l) continue;
        switch (kind) {
            case Kind::AlertDismissed: l->onAlertDismissed(payload); break;
            case Kind::InForeground: l->onNotificationInForeground(payload); break;
            case Kind::Resumed: l->onResumedFromNotification(payload); break;
        }
    }
    std::erase_if(listeners_, [](const auto& w) { return w.expired(); });
}

}  // namespace sdk

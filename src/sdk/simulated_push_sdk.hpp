#pragma once
// A push service simulated on this platform: always available; notifications arrive when the
// test or script hands one in.

#include <vector>

#include "sdk/push_sdk.hpp"

namespace sdk {

class SimulatedPushSdk : public PushSdk {
public:
    enum class Kind { AlertDismissed, InForeground, Resumed };

    bool isSupported() const override { return true; }
    bool notificationsAvailable() const override { return true; }
    void init(const std::string& app_id, const std::string& sender_number, bool on) override;
    void subscribe(std::weak_ptr<PushListener> listener) override;

    /// Delivers one notification with its raw payload to every live listener.
    void deliver(Kind kind, const std::string& payload);
    bool initialised() const { return on_; }
    const std::string& appId() const { return appId_; }

private:
    std::string appId_, sender_;
    bool on_ = false;
    std::vector<std::weak_ptr<PushListener>> listeners_;
};

}  // namespace sdk

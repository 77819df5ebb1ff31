#pragma once
// The advertising network as the app sees it, and the stand-in used where no network exists.

#include <memory>
#include <string>

#include "runtime/runtime.hpp"

namespace sdk {

class AdConnectListener {
public:
    virtual ~AdConnectListener() = default;
    virtual void onConnectSuccess() = 0;
    virtual void onConnectFailure() = 0;
};

class AdSdk {
public:
    virtual ~AdSdk() = default;
    /// The network's name, as status texts show it.
    virtual std::string networkName() const = 0;
    /// Connects with the app's key; the outcome reaches `listener` later, on the app's thread.
    virtual void connect(const std::string& sdk_key, const rt::Record& options,
                         std::weak_ptr<AdConnectListener> listener) = 0;
};

/// No advertising network on this platform: every connection fails, one frame later.
class UnavailableAdSdk : public AdSdk {
public:
    explicit UnavailableAdSdk(rt::Runtime& rt) : rt_(rt) {}
    std::string networkName() const override { return "AdNetwork"; }
    void connect(const std::string&, const rt::Record&, std::weak_ptr<AdConnectListener> listener) override {
        rt_.delayedCall(0, [listener] {
            if (auto l = listener.lock()) l->onConnectFailure();
        });
    }

private:
    rt::Runtime& rt_;
};

}  // namespace sdk

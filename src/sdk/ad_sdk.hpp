#pragma once
// The advertising network as the app sees it: a connection, a named placement whose content
// is requested and shown, and the network's view, currency and video events. Two
// implementations: none on this device (UnavailableAdSdk) and a simulated network.

#include <memory>
#include <string>

#include "runtime/runtime.hpp"

namespace sdk {

/// Type texts of the network's events, as status lines show them.
namespace ad_event {
inline const char* VIEW_OPENING = "VIEW_OPENING";
inline const char* VIEW_CLOSING = "VIEW_CLOSING";
inline const char* GET_CURRENCY_BALANCE_SUCCESS = "GET_CURRENCY_BALANCE_SUCCESS";
inline const char* SPEND_CURRENCY_SUCCESS = "SPEND_CURRENCY_SUCCESS";
inline const char* EARNED_CURRENCY = "EARNED_CURRENCY";
inline const char* VIDEO_START = "VIDEO_START";
inline const char* VIDEO_ERROR = "VIDEO_ERROR";
inline const char* VIDEO_COMPLETE = "VIDEO_COMPLETE";
}  // namespace ad_event

class AdConnectListener {
public:
    virtual ~AdConnectListener() = default;
    virtual void onConnectSuccess() = 0;
    virtual void onConnectFailure() = 0;
};

/// The network's full-screen views opening and closing; `view_type` names the kind of view.
class AdViewListener {
public:
    virtual ~AdViewListener() = default;
    virtual void onViewEvent(const std::string& type, const std::string& view_type) = 0;
};

/// Currency balance obtained or spent, currency earned, and video progress.
class AdEventListener {
public:
    virtual ~AdEventListener() = default;
    /// GET_CURRENCY_BALANCE_SUCCESS or SPEND_CURRENCY_SUCCESS.
    virtual void onCurrencyEvent(const std::string& type, const std::string& currency, int balance) = 0;
    /// EARNED_CURRENCY.
    virtual void onEarnedCurrency(const std::string& type, int amount) = 0;
    /// VIDEO_START, VIDEO_ERROR (with `error`) or VIDEO_COMPLETE.
    virtual void onVideoEvent(const std::string& type, const std::string& error) = 0;
};

class AdPlacement;

class AdPlacementListener {
public:
    virtual ~AdPlacementListener() = default;
    virtual void onRequestSuccess(AdPlacement& p, bool content_available) = 0;
    virtual void onRequestFailure(AdPlacement& p, const std::string& error) = 0;
    virtual void onContentReady(AdPlacement& p) = 0;
    virtual void onContentShow(AdPlacement& p) = 0;
    virtual void onContentDismiss(AdPlacement& p) = 0;
    virtual void onPurchaseRequest(AdPlacement& p) = 0;
    virtual void onRewardRequest(AdPlacement& p) = 0;
};

/// One named placement: its content is requested, then shown when ready.
class AdPlacement {
public:
    virtual ~AdPlacement() = default;
    virtual std::string name() const = 0;
    virtual void requestContent() = 0;
    virtual bool isContentReady() const = 0;
    virtual void showContent() = 0;
};

class AdSdk {
public:
    virtual ~AdSdk() = default;
    /// The network's name, as status texts show it.
    virtual std::string networkName() const = 0;
    /// Connects with the app's key; the outcome reaches `listener` later, on the app's thread.
    virtual void connect(const std::string& sdk_key, const rt::Record& options,
                         std::weak_ptr<AdConnectListener> listener) = 0;
    virtual void setDebugEnabled(bool on) = 0;
    /// Events go to the listeners as long as they live.
    virtual void subscribeViews(std::weak_ptr<AdViewListener> listener) = 0;
    virtual void subscribeEvents(std::weak_ptr<AdEventListener> listener) = 0;
    virtual std::shared_ptr<AdPlacement> createPlacement(const std::string& name,
                                                         std::weak_ptr<AdPlacementListener> listener) = 0;
    /// Spends `amount` of the network's currency; SPEND_CURRENCY_SUCCESS follows.
    virtual void spendCurrency(int amount) = 0;
};

/// No advertising network on this platform: every connection fails, one frame later, and
/// nothing else ever happens.
class UnavailableAdSdk : public AdSdk {
public:
    explicit UnavailableAdSdk(rt::Runtime& rt) : rt_(rt) {}
    std::string networkName() const override { return "AdNetwork"; }
    void connect(const std::string&, const rt::Record&, std::weak_ptr<AdConnectListener> listener) override {
        rt_.delayedCall(0, [listener] {
            if (auto l = listener.lock()) l->onConnectFailure();
        });
    }
    void setDebugEnabled(bool) override {}
    void subscribeViews(std::weak_ptr<AdViewListener>) override {}
    void subscribeEvents(std::weak_ptr<AdEventListener>) override {}
    std::shared_ptr<AdPlacement> createPlacement(const std::string&, std::weak_ptr<AdPlacementListener>) override {
        return nullptr;
    }
    void spendCurrency(int) override {}

private:
    rt::Runtime& rt_;
};

}  // namespace sdk

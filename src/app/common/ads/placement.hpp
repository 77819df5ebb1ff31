#pragma once
// The app's one advertising placement, "new test": requests its content, shows it on demand,
// and reports the network's placement, video and currency events on the status line.

#include <memory>

#include "sdk/ad_sdk.hpp"

class placement : public sdk::AdPlacementListener,
                  public sdk::AdEventListener,
                  public std::enable_shared_from_this<placement> {
public:
    static inline const char* kName = "new test";

    explicit placement(sdk::AdSdk& sdk) : sdk_(sdk) {}
    /// Subscribes to the network's events and requests the first content.
    void init();
    /// Shows the content if the network has it ready; otherwise nothing (no request now).
    void noncoinAds();

    void onRequestSuccess(sdk::AdPlacement& p, bool content_available) override;
    void onRequestFailure(sdk::AdPlacement& p, const std::string& error) override;
    void onContentReady(sdk::AdPlacement& p) override;
    void onContentShow(sdk::AdPlacement& p) override;
    void onContentDismiss(sdk::AdPlacement& p) override;
    void onPurchaseRequest(sdk::AdPlacement&) override {}
    void onRewardRequest(sdk::AdPlacement&) override {}
    void onCurrencyEvent(const std::string& type, const std::string& currency, int balance) override;
    void onEarnedCurrency(const std::string& type, int amount) override;
    void onVideoEvent(const std::string& type, const std::string& error) override;

    std::shared_ptr<sdk::AdPlacement> directPlayPlacement;

private:
    void requestNew();
    sdk::AdSdk& sdk_;
};

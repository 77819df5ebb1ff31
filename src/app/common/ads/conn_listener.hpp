#pragma once
// Receives the outcome of the ad network's connection made at start-up; once connected it
// owns the app's placement and offers its content to the rest of the app.

#include <memory>

#include "common/ads/placement.hpp"
#include "sdk/ad_sdk.hpp"

class conn_listener : public sdk::AdConnectListener,
                      public sdk::AdViewListener,
                      public std::enable_shared_from_this<conn_listener> {
public:
    /// `sdk` may be null (no network at all); it must outlive the listener otherwise.
    explicit conn_listener(sdk::AdSdk* sdk) : sdk_(sdk) {}
    void onConnectSuccess() override;
    void onConnectFailure() override;
    void onViewEvent(const std::string& type, const std::string& view_type) override;

    /// Offers the placement's content now; nothing before the connection succeeded.
    void playAds();
    bool connected() const { return place != nullptr; }

    std::shared_ptr<placement> place;

private:
    sdk::AdSdk* sdk_;
};

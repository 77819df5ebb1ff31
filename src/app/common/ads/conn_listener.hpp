#pragma once
// Receives the outcome of the ad network's connection made at start-up.

#include "sdk/ad_sdk.hpp"

class conn_listener : public sdk::AdConnectListener {
public:
    explicit conn_listener(std::string network_name) : network_(std::move(network_name)) {}
    void onConnectSuccess() override;
    void onConnectFailure() override;
    bool connected() const { return connected_; }

private:
    std::string network_;
    bool connected_ = false;
};

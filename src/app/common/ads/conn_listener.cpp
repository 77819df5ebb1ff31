/*
 * Turns a successful ad connection into a working placement and reports each outcome on the status
 * line.
 */
#include "common/ads/conn_listener.hpp"

#include "common/status_line.hpp"

void conn_listener::onConnectSuccess() {
    if (!sdk_) return;
    sdk_->setDebugEnabled(true);
    // The SDK gets a weak reference, so a shared_ptr must already own this listener.
    sdk_->subscribeViews(weak_from_this());
    write_status("Success...");
    place = std::make_shared<placement>(*sdk_);
    place->init();
}

void conn_listener::onConnectFailure() {
    // No retry: the app runs without adverts.
    write_status((sdk_ ? sdk_->networkName() : std::string("AdNetwork")) + " Fails...");
}

void conn_listener::onViewEvent(const std::string&, const std::string& view_type) {
    write_status(view_type);
}

void conn_listener::playAds() {
    if (place) place->noncoinAds();
}

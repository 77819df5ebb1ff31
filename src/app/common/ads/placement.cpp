/*
 * Keeps one ad placement supplied with content: init() subscribes and makes the first request, and
 * each completed video makes another. Showing is separate and depends on what is ready at that
 * moment. The currency handler shares the ad_coins flag in Globe with the rest of the app.
 */
#include "common/ads/placement.hpp"

#include "common/Globe.hpp"
#include "common/status_line.hpp"

void placement::init() {
    write_status("Request Called...");
    sdk_.subscribeEvents(weak_from_this());
    requestNew();
    write_status("Request Send...");
}

void placement::requestNew() {
    // Replaces the placement held so far; a null result is kept, and noncoinAds() then shows
    // nothing.
    directPlayPlacement = sdk_.createPlacement(kName, weak_from_this());
    if (directPlayPlacement) directPlayPlacement->requestContent();
}

void placement::noncoinAds() {
    if (directPlayPlacement && directPlayPlacement->isContentReady()) directPlayPlacement->showContent();
}

void placement::onRequestSuccess(sdk::AdPlacement&, bool content_available) {
    write_status("On Request Success");
    write_status(content_available ? "true" : "false");
}

void placement::onRequestFailure(sdk::AdPlacement&, const std::string&) {
    write_status("On Request Failure");
}

void placement::onContentReady(sdk::AdPlacement& p) {
    write_status("On Content Ready");
    write_status(p.name());
}

void placement::onContentShow(sdk::AdPlacement&) {
    write_status("On Content Show");
}

void placement::onContentDismiss(sdk::AdPlacement&) {
    write_status("On Content Dismissial");
    // With the flag down, a balance reported after the dismissal is not spent.
    Globe::self().ad_coins = false;
}

void placement::onCurrencyEvent(const std::string& type, const std::string&, int balance) {
    write_status(type);
    write_status("Currency Amount: " + std::to_string(balance));
    Globe& g = Globe::self();
    // The network's currency is only used up, never credited as coins.
    if (type == sdk::ad_event::GET_CURRENCY_BALANCE_SUCCESS && g.ad_coins && balance >= 1) {
        // A balance of 3 is spent whole, and clearing the flag keeps a repeated balance event from
        // spending again.
        sdk_.spendCurrency(balance);
        g.ad_coins = false;
    }
}

void placement::onEarnedCurrency(const std::string& type, int amount) {
    write_status(type);
    write_status(std::to_string(amount));
}

void placement::onVideoEvent(const std::string& type, const std::string&) {
    write_status(type);
    // Fresh content for the next offer.
    if (type == sdk::ad_event::VIDEO_COMPLETE) requestNew();
}

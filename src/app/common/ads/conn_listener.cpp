#include "common/ads/conn_listener.hpp"

#include "common/status_line.hpp"

void conn_listener::onConnectSuccess() {
    connected_ = true;
    write_status("Success...");
}

void conn_listener::onConnectFailure() {
    // No retry: the app runs without adverts.
    write_status(network_ + " Fails...");
}

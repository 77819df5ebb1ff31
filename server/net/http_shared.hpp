#pragma once
// What every connection of one HTTP server shares: its settings, its handler, and the count
// of refusals still being delivered.

#include <atomic>

#include "http_server.hpp"

namespace net {

struct HttpShared {
    HttpConfig config;
    HttpHandler handler;
    std::atomic<int> refusing{0};
};

/// Serves one accepted connection until it closes.
void start_http_session(tcp::socket socket, Ticket ticket, std::shared_ptr<const HttpShared> shared);
/// Tells a client beyond the cap that the server is full (503), then closes.
void refuse_http(tcp::socket socket, const std::shared_ptr<HttpShared>& shared);

}  // namespace net

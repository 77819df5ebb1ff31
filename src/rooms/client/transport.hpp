#pragma once
// How the room client reaches its server: a socket, or the HTTP tunnel when no socket can be
// opened. Both carry the same frames; both report only from pump(), on the app's thread.

#include <functional>
#include <memory>
#include <string>

#include "runtime/value.hpp"

namespace rt {
class HttpClient;
class Scheduler;
}  // namespace rt

namespace rooms {

struct TransportSink {
    /// The connection is up (ok) or could not be made (error text).
    std::function<void(bool ok, const std::string& error)> opened;
    std::function<void(rt::Record message)> message;
    /// The connection is gone after it was up (error text; empty after close()).
    std::function<void(const std::string& reason)> closed;
};

class Transport {
public:
    virtual ~Transport() = default;
    virtual void send(const rt::Record& message) = 0;
    /// Moves the connection on. With `settle`, keeps at it while `waiting()` is true, each
    /// wait bounded so that a silent server cannot hold the app.
    virtual void pump(bool settle, const std::function<bool()>& waiting) = 0;
    virtual void close() = 0;
};

std::unique_ptr<Transport> make_socket_transport(const std::string& host, int port, TransportSink sink);
/// Polls `http://host:port/tunnel/...` every `poll_ms` of the app's clock.
std::unique_ptr<Transport> make_tunnel_transport(rt::HttpClient& http, rt::Scheduler& clock, const std::string& host,
                                                 int port, int poll_ms, TransportSink sink);

}  // namespace rooms

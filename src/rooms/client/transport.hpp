#pragma once
// How the room client reaches its server: a socket, or the HTTP tunnel when no socket can be
// opened. Both carry the same frames; both report only from pump(), on the app's thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/value.hpp"

namespace rt {
class HttpClient;
class Scheduler;
}  // namespace rt

namespace rooms {

class FrameReader;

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

/// What both transports do with bytes that came in: feeds them to `reader` and hands each
/// whole message to `sink`, stopping as soon as `done` is set (a message's handler may close
/// the connection). Gives the error to end the connection with when a frame is bad.
std::optional<std::string> deliver_frames(FrameReader& reader, const std::uint8_t* data, std::size_t n,
                                          const TransportSink& sink, const bool& done);

std::unique_ptr<Transport> make_socket_transport(const std::string& host, int port, TransportSink sink);
/// Polls `http://host:port/tunnel/...` every `poll_ms` of the app's clock.
std::unique_ptr<Transport> make_tunnel_transport(rt::HttpClient& http, rt::Scheduler& clock, const std::string& host,
                                                 int port, int poll_ms, TransportSink sink);

}  // namespace rooms

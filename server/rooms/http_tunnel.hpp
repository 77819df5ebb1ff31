#pragma once
// The HTTP tunnel for clients that cannot open the room socket: POST /tunnel/open gives a
// session token; each POST /tunnel/<token> carries the client's frames in its body and takes
// back whatever the server queued for it. A session not polled for a while ends. The HTTP
// itself (deadlines, limits, keep-alive) is the network core's (net::HttpServer); the sessions
// live on the world's thread.
#include <utility>  // before Asio: its coroutine header uses std::exchange

#include <boost/asio.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "http_server.hpp"
#include "world.hpp"

namespace roomserver {

class TunnelPeer;

class HttpTunnel {
public:
    /// `io` runs the world: the sessions are kept and swept there.
    HttpTunnel(boost::asio::io_context& io, World& world, double idleMs);
    ~HttpTunnel();
    /// Starts sweeping unpolled sessions; an error text when tokens cannot be made.
    std::optional<std::string> start();
    /// Ends every session. Call it on the world's thread, or once that thread has stopped.
    void stop();
    /// The request limits of the HTTP server that carries the tunnel (its TCP side is the caller's).
    static net::HttpConfig httpConfig();
    /// The HTTP server's handler: hands each request to the world's thread, answers from there.
    net::HttpHandler handler();

    /// Answers one request: status and body.
    std::pair<int, rt::Bytes> handle(const std::string& method, const std::string& target, const rt::Bytes& body,
                                     const std::string& address);
    std::size_t sessions() const { return sessions_.size(); }

private:
    void sweep();
    boost::asio::io_context& io_;
    World& world_;
    double idleMs_;
    boost::asio::steady_timer sweeper_;
    std::map<std::string, std::unique_ptr<TunnelPeer>> sessions_;
};

}  // namespace roomserver

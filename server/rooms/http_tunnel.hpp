#pragma once
// The HTTP tunnel for clients that cannot open the room socket: POST /tunnel/open gives a
// session token; each POST /tunnel/<token> carries the client's frames in its body and takes
// back whatever the server queued for it. A session not polled for a while ends.
#include <utility>  // before Asio: its coroutine header uses std::exchange

#include <boost/asio.hpp>
#include <optional>
#include <string>
#include <map>
#include <memory>

#include "world.hpp"

namespace roomserver {

class TunnelPeer;

class HttpTunnel {
public:
    HttpTunnel(boost::asio::io_context& io, World& world, double idleMs);
    ~HttpTunnel();
    std::optional<std::string> listen(const std::string& host, int port);
    int port() const { return port_; }
    void stop();

    /// Answers one request: status and body.
    std::pair<int, rt::Bytes> handle(const std::string& method, const std::string& target, const rt::Bytes& body);
    std::size_t sessions() const { return sessions_.size(); }

private:
    void accept();
    void sweep();
    boost::asio::io_context& io_;
    World& world_;
    double idleMs_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer sweeper_;
    std::map<std::string, std::unique_ptr<TunnelPeer>> sessions_;
    int port_ = 0;
};

}  // namespace roomserver

#pragma once
// Room-protocol connections on a TCP port: frames in, frames out, an idle timeout, a cap on
// unread output. Malformed or oversized frames end the connection.
#include <utility>  // before Asio: its coroutine header uses std::exchange

#include <boost/asio.hpp>
#include <optional>
#include <string>

#include "world.hpp"

namespace roomserver {

struct SocketLimits {
    double idleMs = 60000;
    std::size_t maxQueuedBytes = 1 << 20;
};

class SocketListener {
public:
    SocketListener(boost::asio::io_context& io, World& world, SocketLimits limits);
    /// Binds; gives an error text when it cannot.
    std::optional<std::string> listen(const std::string& host, int port);
    int port() const { return port_; }
    void stop();

private:
    void accept();
    boost::asio::io_context& io_;
    World& world_;
    SocketLimits limits_;
    boost::asio::ip::tcp::acceptor acceptor_;
    int port_ = 0;
};

}  // namespace roomserver

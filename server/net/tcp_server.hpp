#pragma once
// A TCP acceptor on a few I/O threads, with a cap on live connections and a graceful stop.
// What a connection speaks is up to the protocol layer: it gets each accepted socket (on a
// strand of its own) with the ticket that counts it, or the socket to refuse when full.

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "connection.hpp"

namespace net {

using tcp = boost::asio::ip::tcp;

struct TcpConfig {
    std::string host = "127.0.0.1";
    int port = 0;  ///< 0: any free port
    int ioThreads = 2;
    std::size_t maxConnections = 20000;
    /// How long a stop waits for connections to finish their exchange before cutting them.
    std::chrono::milliseconds stopGrace{2000};
};

class TcpServer {
public:
    using Accept = std::function<void(tcp::socket, Ticket)>;
    using Refuse = std::function<void(tcp::socket)>;

    TcpServer(TcpConfig config, Accept accept, Refuse refuse);
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    /// Binds and starts the I/O threads; an error text when it cannot listen.
    std::optional<std::string> start();
    /// Stops accepting, lets live connections finish (up to the grace period), then stops the
    /// threads. Safe to call more than once.
    void stop();
    int port() const { return port_; }
    std::size_t connections() const { return registry_->size(); }
    boost::asio::io_context& context() { return io_; }

private:
    void acceptNext();

    TcpConfig config_;
    Accept accept_;
    Refuse refuse_;
    boost::asio::io_context io_;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
    tcp::acceptor acceptor_;
    boost::asio::steady_timer retry_;
    std::shared_ptr<ConnectionRegistry> registry_;
    std::vector<std::thread> threads_;
    int port_ = 0;
    bool running_ = false;
};

}  // namespace net

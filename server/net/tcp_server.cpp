#include "tcp_server.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

namespace net {

namespace asio = boost::asio;

TcpServer::TcpServer(TcpConfig config, Accept accept, Refuse refuse)
    : config_(std::move(config)),
      accept_(std::move(accept)),
      refuse_(std::move(refuse)),
      io_(std::max(1, config_.ioThreads)),
      acceptor_(asio::make_strand(io_)),
      retry_(acceptor_.get_executor()),
      registry_(std::make_shared<ConnectionRegistry>(config_.maxConnections)) {}

TcpServer::~TcpServer() {
    stop();
}

std::optional<std::string> TcpServer::start() {
    boost::system::error_code ec;
    auto address = asio::ip::make_address(config_.host, ec);
    if (ec) return "bad address " + config_.host;
    tcp::endpoint at(address, static_cast<unsigned short>(config_.port));
    acceptor_.open(at.protocol(), ec);
    if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(at, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return "cannot listen on " + config_.host + ":" + std::to_string(config_.port) + ": " + ec.message();
    port_ = acceptor_.local_endpoint().port();
    running_ = true;
    acceptNext();
    // A connection whose answer is still being made has nothing pending on the context: the
    // threads must not return for lack of work before stop() says so.
    work_.emplace(io_.get_executor());
    for (int i = 0; i < std::max(1, config_.ioThreads); ++i) threads_.emplace_back([this] { io_.run(); });
    return std::nullopt;
}

void TcpServer::acceptNext() {
    // The acceptor and its timer live on a strand of their own (stop() closes it from afar);
    // each connection gets one too: its reads, writes and timers never run at once. One I/O
    // thread already runs nothing at once, and a strand would only cost every handler a lock.
    asio::any_io_executor at = config_.ioThreads > 1 ? asio::any_io_executor(asio::make_strand(io_))
                                                     : asio::any_io_executor(io_.get_executor());
    acceptor_.async_accept(at, [this](boost::system::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
        if (ec) {
            // Out of descriptors, most likely: try again shortly rather than spin.
            retry_.expires_after(std::chrono::milliseconds(20));
            retry_.async_wait([this](boost::system::error_code e) {
                if (!e) acceptNext();
            });
            return;
        }
        {
            socket.set_option(tcp::no_delay(true), ec);  // small answers must not wait for delayed acks
            if (auto ticket = registry_->enter())
                accept_(std::move(socket), std::move(*ticket));
            else
                refuse_(std::move(socket));
        }
        acceptNext();
    });
}

void TcpServer::stop() {
    if (!running_) return;
    running_ = false;
    asio::post(acceptor_.get_executor(), [this] {
        boost::system::error_code ignored;
        acceptor_.close(ignored);
        retry_.cancel();
    });
    registry_->drainAll();
    registry_->waitEmpty(config_.stopGrace);
    work_.reset();
    io_.stop();
    for (auto& t : threads_) t.join();
    threads_.clear();
    // The close posted above may not have run before the threads stopped; the port must be
    // free once stop() returns.
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    // Connections still held by unfinished handlers go with the context; the registry outlives them.
}

}  // namespace net

#pragma once
// One room-protocol connection: frames in, frames out, an idle timeout, a cap on unread
// output. Malformed or oversized frames end the connection. Accepting, the connection cap and
// the graceful stop are the network core's (net::TcpServer); a stop lets the queued frames go
// out before the connection closes.
#include <utility>  // before Asio: its coroutine header uses std::exchange

#include <boost/asio.hpp>

#include "connection.hpp"
#include "world.hpp"

namespace roomserver {

struct SocketLimits {
    double idleMs = 60000;
    std::size_t maxQueuedBytes = 1 << 20;
};

/// Serves one accepted socket until it closes; `ticket` counts it until then. Call it on the
/// world's thread (the socket's context must be the world's).
void start_socket_session(boost::asio::ip::tcp::socket socket, net::Ticket ticket, World& world, SocketLimits limits);

}  // namespace roomserver

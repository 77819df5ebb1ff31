#pragma once
// orvanta-rooms: the room server. One thread runs the world, the room-protocol connections,
// the HTTP tunnel's sessions and the reports to the web host, so nothing in the world is ever
// locked; the tunnel's HTTP is read and written on a thread of its own.

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "blackjack_table.hpp"
#include "metrics.hpp"
#include "web_reporter.hpp"
#include "world.hpp"

namespace roomserver {

struct RoomsConfig {
    std::string host = "127.0.0.1";
    int port = 9933;      ///< 0: any free port
    int httpPort = 8080;  ///< the HTTP tunnel; 0: any free port, -1: none
    /// Connections held at once on each port; one more is closed as soon as it is accepted.
    std::size_t maxConnections = 20000;
    /// Where settled hands are reported (http://host:port); empty: nowhere.
    std::string webHost;
    /// The key the room server and the web host share for those reports.
    std::string reportKey;
    /// How reports the web host did not take are sent again.
    ReportRetryConfig reports;
    WorldConfig world;
    TableConfig table;
    /// A connection that sends no whole frame for this long is closed.
    double idleMs = 60000;
    /// A client that lets this much output pile up unread is closed.
    std::size_t maxQueuedBytes = 1 << 20;
    /// Tunnel sessions not polled for this long end.
    double tunnelIdleMs = 30000;
    /// How long a stop waits for connections to send what is queued before cutting them.
    double stopGraceMs = 2000;
};

class RoomsServer {
public:
    explicit RoomsServer(RoomsConfig config);
    ~RoomsServer();
    /// Binds and starts serving on a thread of its own. Gives an error text when it could not.
    std::optional<std::string> start();
    /// Stops accepting, lets every connection send what is queued for it, then stops.
    void stop();
    int port() const;
    int httpPort() const;
    /// Users logged in now (read on the server's thread; approximate elsewhere).
    std::size_t users() const;
    /// What became of the hand reports so far.
    const ReportCounts& reportCounts() const;
    /// nullopt when it can take players now, else why not (stopping, the hand reports' queue full).
    std::optional<std::string> unready() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::unique_ptr<ops::Reading>> readings_;
    std::atomic<bool> running_{false};  ///< read by the readiness probe from its own thread
};

}  // namespace roomserver

#pragma once
// The operator's port: /healthz (the process answers), /readyz (it can do its work now) and
// /metrics, on an HTTP server of its own, apart from the players' port so that it can stay on
// loopback or a private network.

#include <boost/asio/thread_pool.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "http_server.hpp"

namespace ops {

struct AdminConfig {
    std::string host = "127.0.0.1";
    int port = -1;  ///< 0: any free port; -1: none
};

/// nullopt when ready, else why not (said in the 503's body).
using ReadinessCheck = std::function<std::optional<std::string>()>;

class AdminServer {
public:
    AdminServer(AdminConfig config, ReadinessCheck ready);
    ~AdminServer();
    /// An error text when it cannot listen; does nothing when the port is -1.
    std::optional<std::string> start();
    void stop();
    /// The port it listens on (0 when it does not).
    int port() const;

private:
    net::HttpResponse answer(const net::HttpRequest& req);

    AdminConfig config_;
    ReadinessCheck ready_;
    // Readiness asks the database, which may take a while: never on an I/O thread.
    boost::asio::thread_pool checks_{1};
    std::unique_ptr<net::HttpServer> http_;
};

}  // namespace ops

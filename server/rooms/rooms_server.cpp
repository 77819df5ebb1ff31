#include "rooms_server.hpp"

#include <sodium.h>

#include <future>

#include "asio_clock.hpp"
#include "http_server.hpp"
#include "http_tunnel.hpp"
#include "socket_session.hpp"
#include "tcp_server.hpp"
#include "web_reporter.hpp"

namespace roomserver {

namespace {
net::TcpConfig tcp_config(const RoomsConfig& c, int port) {
    net::TcpConfig t;
    t.host = c.host;
    t.port = port;
    t.ioThreads = 1;  // the sockets: the world's thread; the tunnel: it only reads and posts
    t.maxConnections = c.maxConnections;
    t.stopGrace = std::chrono::milliseconds(static_cast<std::int64_t>(c.stopGraceMs));
    return t;
}

void refuse(net::tcp::socket socket) {
    boost::system::error_code ignored;
    socket.close(ignored);
}
}  // namespace

struct RoomsServer::Impl {
    explicit Impl(RoomsConfig c)
        : config(std::move(c)),
          sockets(tcp_config(config, config.port),
                  [this](net::tcp::socket s, net::Ticket t) {
                      start_socket_session(std::move(s), std::move(t), world, {config.idleMs, config.maxQueuedBytes});
                  },
                  refuse),
          clock(io()), store(config.handFile), reporter(io(), config.webHost, config.reportKey, store, config.reports),
          world(config.world, clock,
                [this](World& w, Room& r) -> std::unique_ptr<RoomExtension> {
                    return std::make_unique<BlackjackTable>(w, r, config.table, reporter, reporter);
                }),
          tunnel(io(), world, config.tunnelIdleMs) {}

    /// The world's context: its thread runs the world, its timers, the sockets and the reports.
    boost::asio::io_context& io() { return sockets.context(); }

    RoomsConfig config;
    // Before everything with work queued on its context: destroyed after them.
    net::TcpServer sockets;
    AsioClock clock;
    HandStore store;
    WebReporter reporter;
    World world;
    HttpTunnel tunnel;
    // Last: destroyed first, as its handler posts into the tunnel.
    std::unique_ptr<net::HttpServer> http;
};

namespace {
RoomsConfig with_instance(RoomsConfig c) {
    // With a web host, a login needs its room ticket, signed with the key the two share.
    if (!c.webHost.empty() && c.world.ticketKey.empty()) c.world.ticketKey = c.reportKey;
    // Hand ids stay unique across restarts of the same server.
    if (c.table.instance.empty()) {
        unsigned char raw[4];
        if (sodium_init() >= 0) randombytes_buf(raw, sizeof raw);
        char hex[9];
        sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
        c.table.instance = hex;
    }
    return c;
}
}  // namespace

RoomsServer::RoomsServer(RoomsConfig config) : impl_(std::make_unique<Impl>(with_instance(std::move(config)))) {}

RoomsServer::~RoomsServer() {
    stop();
}

std::optional<std::string> RoomsServer::start() {
    const bool tunnelled = impl_->config.httpPort >= 0;
    if (tunnelled)
        if (auto err = impl_->tunnel.start()) return err;  // before the world's thread runs
    if (auto err = impl_->sockets.start()) return err;
    running_ = true;
    boost::asio::post(impl_->io(), [this] { impl_->reporter.resume(); });
    if (!tunnelled) return std::nullopt;
    net::HttpConfig hc = HttpTunnel::httpConfig();
    hc.tcp = tcp_config(impl_->config, impl_->config.httpPort);
    impl_->http = std::make_unique<net::HttpServer>(hc, impl_->tunnel.handler());
    return impl_->http->start();
}

void RoomsServer::stop() {
    if (!running_) return;
    running_ = false;
    // The tunnel's requests in hand are answered on the world's thread: it runs until they are.
    if (impl_->http) impl_->http->stop();
    // Its sessions end there too, after every request the HTTP server handed over.
    std::promise<void> ended;
    boost::asio::post(impl_->io(), [this, &ended] {
        impl_->tunnel.stop();
        impl_->reporter.stop();
        ended.set_value();
    });
    ended.get_future().wait();
    impl_->sockets.stop();
}

int RoomsServer::port() const {
    return impl_->sockets.port();
}

int RoomsServer::httpPort() const {
    return impl_->http ? impl_->http->port() : 0;
}

const ReportCounts& RoomsServer::reportCounts() const {
    return impl_->reporter.counts();
}

std::size_t RoomsServer::deadLetters() const {
    std::promise<std::size_t> n;
    boost::asio::post(impl_->io(), [this, &n] { n.set_value(impl_->store.deadLetters()); });
    return n.get_future().get();
}

std::size_t RoomsServer::users() const {
    return impl_->world.userCount();
}

}  // namespace roomserver

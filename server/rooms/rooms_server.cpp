#include "rooms_server.hpp"

#include <sodium.h>

#include <future>

#include "asio_clock.hpp"
#include "http_server.hpp"
#include "http_tunnel.hpp"
#include "runtime/log.hpp"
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
    using prometheus::MetricType;
    auto read = [this](const char* name, const char* help, MetricType type, std::function<double()> f) {
        readings_.push_back(std::make_unique<ops::Reading>(name, help, type, std::move(f)));
    };
    const ReportCounts& counts = impl_->reporter.counts();
    read("orvanta_rooms_report_queue", "Hand reports waiting for the web host", MetricType::Gauge,
         [&counts] { return static_cast<double>(counts.unsent.load()); });
    read("orvanta_rooms_reports_delivered_total", "Hand reports the web host took", MetricType::Counter,
         [&counts] { return static_cast<double>(counts.delivered.load()); });
    read("orvanta_rooms_reports_refused_total",
         "Hand reports the web host could not book, set aside in the hand file's dead letters", MetricType::Counter,
         [&counts] { return static_cast<double>(counts.deadLettered.load()); });
    read("orvanta_rooms_key_refused_total", "Answers of the web host that refused this server's key",
         MetricType::Counter, [&counts] { return static_cast<double>(counts.keyRefused.load()); });
    read("orvanta_rooms_stakes_taken_total", "Stakes the web host took before a hand was played",
         MetricType::Counter, [&counts] { return static_cast<double>(counts.stakesTaken.load()); });
    read("orvanta_rooms_stakes_refused_total", "Stakes the web host refused (not enough coins)",
         MetricType::Counter, [&counts] { return static_cast<double>(counts.stakesRefused.load()); });
    read("orvanta_rooms_stakes_failed_total", "Stakes that got no answer (their seats sat the hand out)",
         MetricType::Counter, [&counts] { return static_cast<double>(counts.stakesFailed.load()); });
    read("orvanta_rooms_open_connections", "Room-protocol and tunnel connections open", MetricType::Gauge, [this] {
        return static_cast<double>(impl_->sockets.connections() + (impl_->http ? impl_->http->connections() : 0));
    });
    read("orvanta_rooms_users", "Users logged in", MetricType::Gauge, [this] { return static_cast<double>(users()); });
    if (!tunnelled) return std::nullopt;
    net::HttpConfig hc = HttpTunnel::httpConfig();
    hc.tcp = tcp_config(impl_->config, impl_->config.httpPort);
    impl_->http = std::make_unique<net::HttpServer>(hc, impl_->tunnel.handler());
    return impl_->http->start();
}

std::optional<std::string> RoomsServer::unready() const {
    if (!running_) return "stopping";
    if (impl_->reporter.counts().unsent >= impl_->config.reports.maxHands) return "hand reports' queue full";
    return std::nullopt;
}

void RoomsServer::stop() {
    if (!running_) return;
    running_ = false;
    rt::log::info(rt::log::event("stop_begun", {{"users", std::to_string(users())},
                                                {"connections", std::to_string(impl_->sockets.connections())}}));
    // The tunnel's requests in hand are answered on the world's thread: it runs until they are.
    if (impl_->http) impl_->http->stop();
    // Its sessions end there too, after every request the HTTP server handed over.
    std::promise<void> ended;
    boost::asio::post(impl_->io(), [this, &ended] {
        impl_->world.stopping();
        impl_->tunnel.stop();
        impl_->reporter.stop();
        ended.set_value();
    });
    ended.get_future().wait();
    impl_->sockets.stop();
    readings_.clear();
    const ReportCounts& c = impl_->reporter.counts();
    rt::log::info(rt::log::event("stop_ended", {{"reports_delivered", std::to_string(c.delivered.load())},
                                                {"reports_unsent", std::to_string(c.unsent.load())},
                                                {"reports_dead_lettered", std::to_string(c.deadLettered.load())}}));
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

#include "rooms_server.hpp"

#include <sodium.h>

#include "asio_clock.hpp"
#include "http_tunnel.hpp"
#include "socket_listener.hpp"
#include "web_reporter.hpp"

namespace roomserver {

struct RoomsServer::Impl {
    explicit Impl(RoomsConfig c)
        : config(std::move(c)), clock(io), reporter(io, config.webHost, config.reportKey, config.reports),
          world(config.world, clock,
                [this](World& w, Room& r) -> std::unique_ptr<RoomExtension> {
                    return std::make_unique<BlackjackTable>(w, r, config.table, reporter);
                }),
          sockets(io, world, {config.idleMs, config.maxQueuedBytes}), tunnel(io, world, config.tunnelIdleMs) {}

    // Declared first: destroyed last, after everything that has work queued on it.
    boost::asio::io_context io;
    RoomsConfig config;
    AsioClock clock;
    WebReporter reporter;
    World world;
    SocketListener sockets;
    HttpTunnel tunnel;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
};

namespace {
RoomsConfig with_instance(RoomsConfig c) {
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
    if (auto err = impl_->sockets.listen(impl_->config.host, impl_->config.port)) return err;
    if (impl_->config.httpPort >= 0)
        if (auto err = impl_->tunnel.listen(impl_->config.host, impl_->config.httpPort)) return err;
    impl_->work.emplace(impl_->io.get_executor());
    thread_ = std::thread([this] { impl_->io.run(); });
    return std::nullopt;
}

void RoomsServer::stop() {
    if (!thread_.joinable()) return;
    boost::asio::post(impl_->io, [this] {
        impl_->sockets.stop();
        impl_->tunnel.stop();
        impl_->reporter.stop();
        impl_->work.reset();
        impl_->io.stop();
    });
    thread_.join();
}

int RoomsServer::port() const {
    return impl_->sockets.port();
}

int RoomsServer::httpPort() const {
    return impl_->tunnel.port();
}

const ReportCounts& RoomsServer::reportCounts() const {
    return impl_->reporter.counts();
}

std::size_t RoomsServer::users() const {
    return impl_->world.userCount();
}

}  // namespace roomserver

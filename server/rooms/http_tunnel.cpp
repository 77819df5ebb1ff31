#include "http_tunnel.hpp"

#include <sodium.h>

#include "rooms/frame.hpp"
#include "runtime/crypto_text.hpp"
#include "runtime/log.hpp"

namespace roomserver {

namespace asio = boost::asio;
namespace http = net::http;

namespace {
constexpr std::size_t kMaxSessions = 20000;
constexpr std::size_t kMaxBody = 4 * rooms::kMaxFrameBytes;
constexpr std::size_t kMaxPending = 1 << 20;
}  // namespace

class TunnelPeer : public Peer {
public:
    void deliver(const std::shared_ptr<const rt::Bytes>& frame) override {
        if (pending.size() + frame->size() > kMaxPending) {
            closing = true;  // a client that stops polling gets nothing more
            return;
        }
        pending.insert(pending.end(), frame->begin(), frame->end());
    }
    void close() override { closing = true; }

    rt::Bytes pending;
    rooms::FrameReader reader;
    std::chrono::steady_clock::time_point lastPoll = std::chrono::steady_clock::now();
    bool closing = false;
};

HttpTunnel::HttpTunnel(asio::io_context& io, World& world, double idleMs)
    : io_(io), world_(world), idleMs_(idleMs), sweeper_(io) {}

HttpTunnel::~HttpTunnel() = default;

std::optional<std::string> HttpTunnel::start() {
    if (sodium_init() < 0) return std::string("no random source for tunnel tokens");
    sweep();
    return std::nullopt;
}

net::HttpConfig HttpTunnel::httpConfig() {
    net::HttpConfig c;
    c.headerLimit = 8 * 1024;
    c.bodyLimit = kMaxBody;
    return c;
}

net::HttpHandler HttpTunnel::handler() {
    return [this](net::HttpRequest&& req, const std::string& peer, net::Respond respond) {
        asio::post(io_, [this, req = std::move(req), peer, respond = std::move(respond)] {
            rt::Bytes body(req.body().begin(), req.body().end());
            auto [status, out] = handle(std::string(req.method_string()), std::string(req.target()), body, peer);
            net::HttpResponse res{static_cast<http::status>(status), req.version()};
            res.set(http::field::content_type, "application/octet-stream");
            res.set(http::field::cache_control, "no-store");
            res.body().assign(out.begin(), out.end());
            res.keep_alive(req.keep_alive());
            res.prepare_payload();
            respond(std::move(res));
        });
    };
}

void HttpTunnel::sweep() {
    sweeper_.expires_after(std::chrono::seconds(5));
    sweeper_.async_wait([this](boost::system::error_code ec) {
        if (ec) return;
        auto now = std::chrono::steady_clock::now();
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            double idle = std::chrono::duration<double, std::milli>(now - it->second->lastPoll).count();
            if (idle > idleMs_) {
                world_.disconnected(*it->second);
                it = sessions_.erase(it);
            } else {
                ++it;
            }
        }
        sweep();
    });
}

void HttpTunnel::stop() {
    sweeper_.cancel();
    for (auto& [token, peer] : sessions_) world_.disconnected(*peer);
    sessions_.clear();
}

std::pair<int, rt::Bytes> HttpTunnel::handle(const std::string& method, const std::string& target,
                                             const rt::Bytes& body, const std::string& address) {
    const std::string prefix = "/tunnel/";
    if (method != "POST" || target.rfind(prefix, 0) != 0) return {404, {}};
    std::string token = target.substr(prefix.size());
    if (token == "open") {
        if (sessions_.size() >= kMaxSessions) return {503, {}};
        auto peer = std::make_unique<TunnelPeer>();
        peer->address = address;  // anonymous sessions are counted by it, as sockets are
        world_.connected(*peer);
        if (peer->closing) {
            // Refused at once (too many from this address): no session is kept for it, or one
            // address could hold every place of the table.
            world_.disconnected(*peer);
            return {429, {}};
        }
        std::string t = rt::random_hex(16);
        sessions_[t] = std::move(peer);
        return {200, rt::Bytes(t.begin(), t.end())};
    }
    auto it = sessions_.find(token);
    if (it == sessions_.end()) return {404, {}};
    TunnelPeer& p = *it->second;
    p.lastPoll = std::chrono::steady_clock::now();
    try {
        p.reader.feed(body.data(), body.size());
        while (!p.closing) {
            auto m = p.reader.next();
            if (!m) break;
            world_.request(p, *m);
        }
    } catch (const rooms::FrameError& e) {
        rt::log::info(std::string("rooms: bad tunnelled frame, session ended: ") + e.what());
        world_.disconnected(p);
        sessions_.erase(it);
        return {400, {}};
    }
    rt::Bytes out;
    out.swap(p.pending);
    if (p.closing) {
        world_.disconnected(p);
        sessions_.erase(it);
    }
    return {200, out};
}

}  // namespace roomserver

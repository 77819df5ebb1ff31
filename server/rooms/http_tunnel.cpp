#include "http_tunnel.hpp"

#include <sodium.h>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "rooms/frame.hpp"
#include "runtime/log.hpp"

namespace roomserver {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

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

namespace {

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(tcp::socket s, HttpTunnel& tunnel) : stream_(std::move(s)), tunnel_(tunnel) {}
    void start() { read(); }

private:
    void read() {
        parser_.emplace();
        parser_->body_limit(kMaxBody);
        parser_->header_limit(8 * 1024);
        stream_.expires_after(std::chrono::seconds(15));
        http::async_read(stream_, buf_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                if (ec == http::error::body_limit || ec == http::error::header_limit) self->fail(413);
                return;
            }
            auto req = self->parser_->release();
            rt::Bytes body(req.body().begin(), req.body().end());
            auto [status, out] =
                self->tunnel_.handle(std::string(req.method_string()), std::string(req.target()), body);
            self->respond(status, std::move(out), req.keep_alive(), req.version());
        });
    }

    void respond(int status, rt::Bytes body, bool keepAlive, unsigned version) {
        auto res = std::make_shared<http::response<http::vector_body<std::uint8_t>>>();
        res->version(version);
        res->result(static_cast<http::status>(status));
        res->set(http::field::content_type, "application/octet-stream");
        res->set(http::field::cache_control, "no-store");
        res->body() = std::move(body);
        res->keep_alive(keepAlive);
        res->prepare_payload();
        http::async_write(stream_, *res, [self = shared_from_this(), res, keepAlive](beast::error_code ec, std::size_t) {
            if (ec || !keepAlive) {
                beast::error_code ignored;
                self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                return;
            }
            self->read();
        });
    }

    void fail(int status) { respond(status, {}, false, 11); }

    beast::tcp_stream stream_;
    beast::flat_buffer buf_{16 * 1024};
    std::optional<http::request_parser<http::vector_body<std::uint8_t>>> parser_;
    HttpTunnel& tunnel_;
};

std::string new_token() {
    unsigned char raw[16];
    randombytes_buf(raw, sizeof raw);
    char hex[33];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    return hex;
}

}  // namespace

HttpTunnel::HttpTunnel(asio::io_context& io, World& world, double idleMs)
    : io_(io), world_(world), idleMs_(idleMs), acceptor_(io), sweeper_(io) {}

HttpTunnel::~HttpTunnel() = default;

std::optional<std::string> HttpTunnel::listen(const std::string& host, int port) {
    if (sodium_init() < 0) return std::string("no random source for tunnel tokens");
    boost::system::error_code ec;
    tcp::endpoint ep(asio::ip::make_address(host, ec), static_cast<unsigned short>(port));
    if (ec) return "bad address " + host;
    acceptor_.open(ep.protocol(), ec);
    if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor_.bind(ep, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return "cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message();
    port_ = acceptor_.local_endpoint().port();
    accept();
    sweep();
    return std::nullopt;
}

void HttpTunnel::accept() {
    acceptor_.async_accept([this](boost::system::error_code ec, tcp::socket s) {
        if (ec == asio::error::operation_aborted) return;
        if (!ec) std::make_shared<HttpSession>(std::move(s), *this)->start();
        accept();
    });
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
    boost::system::error_code ec;
    acceptor_.close(ec);
    sweeper_.cancel();
    for (auto& [token, peer] : sessions_) world_.disconnected(*peer);
    sessions_.clear();
}

std::pair<int, rt::Bytes> HttpTunnel::handle(const std::string& method, const std::string& target,
                                             const rt::Bytes& body) {
    const std::string prefix = "/tunnel/";
    if (method != "POST" || target.rfind(prefix, 0) != 0) return {404, {}};
    std::string token = target.substr(prefix.size());
    if (token == "open") {
        if (sessions_.size() >= kMaxSessions) return {503, {}};
        std::string t = new_token();
        auto peer = std::make_unique<TunnelPeer>();
        TunnelPeer& p = *peer;
        sessions_[t] = std::move(peer);
        world_.connected(p);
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

#include "web_reporter.hpp"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "rooms/protocol.hpp"
#include "runtime/log.hpp"
#include "runtime/sha256.hpp"

namespace roomserver {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

std::string hand_report_json(const std::vector<HandReport>& hands) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& h : hands)
        list.push_back({{"player", h.player}, {"hand", h.handId}, {"room", h.room}, {"bet", h.baseStake},
                        {"staked", h.staked}, {"returned", h.returned}, {"insurance", h.insurance},
                        {"outcome", h.outcome}});
    return nlohmann::json{{"hands", list}}.dump();
}

std::string sign_report(const std::string& key, const std::string& body) {
    return rt::hmac_sha256_hex(key, body);
}

WebReporter::WebReporter(boost::asio::io_context& io, std::string webHost, std::string key)
    : io_(io), key_(std::move(key)) {
    const std::string scheme = "http://";
    if (webHost.rfind(scheme, 0) == 0) webHost = webHost.substr(scheme.size());
    while (!webHost.empty() && webHost.back() == '/') webHost.pop_back();
    auto colon = webHost.rfind(':');
    host_ = colon == std::string::npos ? webHost : webHost.substr(0, colon);
    port_ = colon == std::string::npos ? "80" : webHost.substr(colon + 1);
}

namespace {
struct Exchange : std::enable_shared_from_this<Exchange> {
    Exchange(boost::asio::io_context& io) : resolver(io), stream(io) {}
    tcp::resolver resolver;
    beast::tcp_stream stream;
    beast::flat_buffer buf;
    http::request<http::string_body> req;
    http::response<http::string_body> res;
    std::function<void()> done;
    std::string what;

    void finish(const std::string& error) {
        if (!error.empty()) rt::log::error("rooms: hand report not delivered (" + what + "): " + error);
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        auto d = std::move(done);
        done = nullptr;
        if (d) d();
    }
};
}  // namespace

void WebReporter::report(std::vector<HandReport> hands, std::function<void()> done) {
    if (hands.empty() || host_.empty()) {
        for (const auto& h : hands)
            rt::log::debug("rooms: hand " + h.handId + " of " + h.player + ": staked " + std::to_string(h.staked) +
                           ", returned " + std::to_string(h.returned));
        boost::asio::post(io_, std::move(done));
        return;
    }
    auto x = std::make_shared<Exchange>(io_);
    x->done = std::move(done);
    x->what = hands.front().handId;
    std::string body = hand_report_json(hands);
    x->req = http::request<http::string_body>(http::verb::post, rooms::proto::kHandReportPath, 11);
    x->req.set(http::field::host, host_ + ":" + port_);
    x->req.set(http::field::content_type, "application/json");
    x->req.set(rooms::proto::kSignatureHeader, sign_report(key_, body));
    x->req.body() = std::move(body);
    x->req.prepare_payload();
    x->stream.expires_after(std::chrono::seconds(5));
    x->resolver.async_resolve(host_, port_, [x](beast::error_code ec, tcp::resolver::results_type r) {
        if (ec) return x->finish(ec.message());
        x->stream.async_connect(r, [x](beast::error_code ec2, const tcp::endpoint&) {
            if (ec2) return x->finish(ec2.message());
            http::async_write(x->stream, x->req, [x](beast::error_code ec3, std::size_t) {
                if (ec3) return x->finish(ec3.message());
                http::async_read(x->stream, x->buf, x->res, [x](beast::error_code ec4, std::size_t) {
                    if (ec4) return x->finish(ec4.message());
                    if (x->res.result() != http::status::ok)
                        return x->finish("HTTP " + std::to_string(x->res.result_int()) + " " + x->res.body());
                    x->finish("");
                });
            });
        });
    });
}

}  // namespace roomserver

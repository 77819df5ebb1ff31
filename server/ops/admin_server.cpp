#include "admin_server.hpp"

#include <boost/asio/post.hpp>

#include "metrics.hpp"
#include "url_path.hpp"

namespace ops {

namespace http = boost::beast::http;

AdminServer::AdminServer(AdminConfig config, ReadinessCheck ready)
    : config_(std::move(config)), ready_(std::move(ready)) {}

AdminServer::~AdminServer() {
    stop();
}

std::optional<std::string> AdminServer::start() {
    if (config_.port < 0) return std::nullopt;
    net::HttpConfig hc;
    hc.tcp.host = config_.host;
    hc.tcp.port = config_.port;
    hc.tcp.ioThreads = 1;
    hc.tcp.maxConnections = 64;  // a few scrapers and probes
    hc.bodyLimit = 0;
    http_ = std::make_unique<net::HttpServer>(hc, [this](net::HttpRequest&& req, const std::string&, net::Respond respond) {
        boost::asio::post(checks_, [this, req = std::move(req), respond = std::move(respond)] { respond(answer(req)); });
    });
    if (auto err = http_->start()) {
        http_.reset();
        return "admin port: " + *err;
    }
    return std::nullopt;
}

void AdminServer::stop() {
    if (http_) http_->stop();
    checks_.join();
    http_.reset();
}

int AdminServer::port() const {
    return http_ ? http_->port() : 0;
}

net::HttpResponse AdminServer::answer(const net::HttpRequest& req) {
    auto path = net::url_path(std::string_view(req.target().data(), req.target().size()));
    if (req.method() != http::verb::get || !path)
        return net::make_response(req, http::status::method_not_allowed, "text/plain", "GET only\n");
    if (*path == "/healthz") return net::make_response(req, http::status::ok, "text/plain", "ok\n");
    if (*path == "/readyz") {
        std::optional<std::string> why;
        try {
            why = ready_ ? ready_() : std::nullopt;
        } catch (const std::exception& e) {
            why = e.what();
        }
        if (why) return net::make_response(req, http::status::service_unavailable, "text/plain", *why + "\n");
        return net::make_response(req, http::status::ok, "text/plain", "ready\n");
    }
    if (*path == "/metrics")
        return net::make_response(req, http::status::ok, "text/plain; version=0.0.4; charset=utf-8", render_metrics());
    return net::make_response(req, http::status::not_found, "text/plain", "not found\n");
}

}  // namespace ops

#include "http_server.hpp"

#include "http_shared.hpp"

namespace net {

HttpServer::HttpServer(HttpConfig config, HttpHandler handler)
    : shared_(std::make_shared<HttpShared>()) {
    shared_->config = std::move(config);
    shared_->handler = std::move(handler);
    tcp_ = std::make_unique<TcpServer>(
        shared_->config.tcp,
        [shared = shared_](tcp::socket s, Ticket t) { start_http_session(std::move(s), std::move(t), shared); },
        [shared = shared_](tcp::socket s) { refuse_http(std::move(s), shared); });
}

HttpServer::~HttpServer() {
    tcp_.reset();  // stops first: no connection outlives the handler it calls
}

HttpResponse make_response(const HttpRequest& request, http::status status, std::string type, std::string body) {
    HttpResponse res{status, request.version()};
    res.set(http::field::content_type, type);
    res.keep_alive(request.keep_alive());
    res.body() = std::move(body);
    res.prepare_payload();
    return res;
}

}  // namespace net

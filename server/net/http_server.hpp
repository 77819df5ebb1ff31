#pragma once
// HTTP/1.1 on the TCP core: every read under a deadline (idle, header, body), every header and
// body under a limit (chunked or not), a refusal when the connection cap is reached.

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <functional>
#include <memory>

#include "tcp_server.hpp"

namespace net {

namespace http = boost::beast::http;
using HttpRequest = http::request<http::string_body>;
using HttpResponse = http::response<http::string_body>;

struct HttpConfig {
    TcpConfig tcp;
    /// A kept-alive connection with no request started is closed after this.
    std::chrono::milliseconds idleTimeout{5000};
    /// From a request's first byte to the end of its header.
    std::chrono::milliseconds headerTimeout{5000};
    /// From the end of the header to the end of the body.
    std::chrono::milliseconds bodyTimeout{10000};
    /// For the whole answer to be taken by the client.
    std::chrono::milliseconds writeTimeout{10000};
    std::size_t headerLimit = 16 * 1024;
    std::size_t bodyLimit = 1 << 20;
};

/// Sends the answer to one request; call it once, from any thread.
using Respond = std::function<void(HttpResponse)>;
/// Runs on an I/O thread, so it must not block: slow work goes to a worker pool that calls
/// `respond` when done. `peer` is the client's address as the socket sees it (sign-in
/// throttling counts failures by it).
using HttpHandler = std::function<void(HttpRequest&& request, const std::string& peer, Respond respond)>;

struct HttpShared;

class HttpServer {
public:
    HttpServer(HttpConfig config, HttpHandler handler);
    ~HttpServer();
    std::optional<std::string> start() { return tcp_->start(); }
    /// Answers what is in hand, closes idle connections, then stops (see TcpServer::stop).
    void stop() { tcp_->stop(); }
    int port() const { return tcp_->port(); }
    std::size_t connections() const { return tcp_->connections(); }

private:
    std::shared_ptr<HttpShared> shared_;
    std::unique_ptr<TcpServer> tcp_;
};

/// An answer to `request` with `body` of `type`, kept alive when the request allows it.
HttpResponse make_response(const HttpRequest& request, http::status status, std::string type, std::string body);

}  // namespace net

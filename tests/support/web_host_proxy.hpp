#pragma once
// A stand-in for the web host as the room server reaches it: every request goes on to the real
// one, unless the test's rule says otherwise (a failure on purpose, an answer lost on the way).

#include <httplib.h>

#include <functional>
#include <string>

#include "http_server.hpp"
#include "rooms/protocol.hpp"

class WebHostProxy {
public:
    /// What becomes of one request.
    struct Fate {
        bool forward = true;  ///< it reaches the real web host
        int status = 0;       ///< answered this instead of the real answer (0: the real answer)
    };
    using Rule = std::function<Fate(const std::string& path, const std::string& body)>;

    WebHostProxy(std::string real, Rule rule) : http_(config(), [real, rule](net::HttpRequest&& req, const std::string&,
                                                                            net::Respond respond) {
        std::string path(req.target());
        Fate fate = rule(path, req.body());
        int status = 502;
        std::string body;
        if (fate.forward) {
            httplib::Client c(real);
            auto res = c.Post(path, {{rooms::proto::kSignatureHeader, std::string(req[rooms::proto::kSignatureHeader])}},
                              req.body(), "application/json");
            if (res) status = res->status, body = res->body;
        }
        if (fate.status) status = fate.status, body.clear();
        respond(net::make_response(req, static_cast<net::http::status>(status), "application/json", body));
    }) {}
    /// Gives an error text when it could not listen.
    std::optional<std::string> start() { return http_.start(); }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(http_.port()); }
    int port() const { return http_.port(); }

private:
    static net::HttpConfig config() {
        net::HttpConfig c;
        c.tcp.host = "127.0.0.1";
        c.tcp.port = 0;
        return c;
    }
    net::HttpServer http_;
};

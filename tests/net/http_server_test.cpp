// The network core under clients that misbehave: idle, slow, oversized, too many, and a stop
// while a request is in hand.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "http_server.hpp"
#include "support/raw_http.hpp"

namespace {

using namespace std::chrono_literals;
namespace http = boost::beast::http;

const char* kGet = "GET /hello HTTP/1.1\r\nHost: t\r\n\r\n";

/// A server with short deadlines and one I/O thread (so anything that held a thread would
/// show). "/slow" waits until the test lets it go; every other path answers the body's size.
class HttpServerTest : public ::testing::Test {
protected:
    void start(std::size_t maxConnections = 1000, std::chrono::milliseconds idle = 300ms) {
        net::HttpConfig c;
        c.tcp.ioThreads = 1;
        c.tcp.maxConnections = maxConnections;
        c.headerTimeout = c.bodyTimeout = c.writeTimeout = 300ms;
        c.idleTimeout = idle;
        c.bodyLimit = 1000;
        c.headerLimit = 2000;
        server = std::make_unique<net::HttpServer>(c, [this](net::HttpRequest&& req, const std::string&, net::Respond respond) {
            if (req.target() != "/slow")
                return respond(net::make_response(req, http::status::ok, "text/plain", std::to_string(req.body().size())));
            boost::asio::post(slowPool, [this, req = std::move(req), respond = std::move(respond)] {
                slowEntered.set_value();
                release.get_future().wait();
                respond(net::make_response(req, http::status::ok, "text/plain", "slow done"));
            });
        });
        auto err = server->start();
        ASSERT_FALSE(err) << *err;
    }
    void TearDown() override {
        release.set_value();
        server.reset();
        slowPool.join();
    }
    /// Whether a fresh client still gets an answer.
    bool freshClientServed() {
        RawConnection c(server->port());
        return c.send(kGet) && c.readResponse(2s).starts_with("HTTP/1.1 200");
    }

    std::unique_ptr<net::HttpServer> server;
    boost::asio::thread_pool slowPool{1};
    std::promise<void> slowEntered, release;
};

TEST_F(HttpServerTest, IdleKeepAliveConnectionsDoNotHoldUpOthers) {
    start(1000, 30s);  // the idle ones must stay for the whole test
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 200; ++i) {
        idle.push_back(std::make_unique<RawConnection>(server->port()));
        if (i % 2 == 0) {  // half of them after one answered request, kept alive
            ASSERT_TRUE(idle.back()->send(kGet));
            ASSERT_TRUE(idle.back()->readResponse().starts_with("HTTP/1.1 200"));
        }
    }
    EXPECT_TRUE(freshClientServed());
    // The same connection carries the next request too.
    ASSERT_TRUE(idle[0]->send(kGet));
    EXPECT_TRUE(idle[0]->readResponse().starts_with("HTTP/1.1 200"));
}

TEST_F(HttpServerTest, StalledClientsAreCutAtTheirDeadline) {
    struct Case {
        const char* name;
        std::string sent;
    } cases[] = {
        {"idle after connecting", ""},
        {"idle after an answered request", kGet},
        {"header never finished", "POST /x HTTP/1.1\r\nHost: t\r\n"},
        {"body shorter than announced", "POST /x HTTP/1.1\r\nHost: t\r\nContent-Length: 100\r\n\r\nabc"},
        {"chunked body never finished", "POST /x HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab"},
    };
    start();
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (const auto& c : cases) {
        stalled.push_back(std::make_unique<RawConnection>(server->port()));
        ASSERT_TRUE(stalled.back()->send(c.sent)) << c.name;
    }
    EXPECT_TRUE(freshClientServed()) << "stalled clients held up a fresh one";
    for (std::size_t i = 0; i < stalled.size(); ++i)
        EXPECT_TRUE(stalled[i]->closedWithin(3s)) << cases[i].name;
}

TEST_F(HttpServerTest, AHeaderTrickledByteByByteIsCutAtTheHeaderDeadline) {
    start();
    RawConnection c(server->port());
    std::string header = "GET /x HTTP/1.1\r\nHost: t\r\nX-Pad: " + std::string(1000, 'a');
    auto began = std::chrono::steady_clock::now();
    bool closed = false;
    // Every byte arrives well inside the idle deadline; only the deadline for the whole header stops it.
    for (std::size_t i = 0; i < header.size() && !closed; ++i) {
        closed = !c.send(header.substr(i, 1)) || c.closedWithin(50ms);
        if (std::chrono::steady_clock::now() - began > 5s) break;
    }
    EXPECT_TRUE(closed);
}

TEST_F(HttpServerTest, RequestsBeyondTheLimitsAreRefusedWithTheirReason) {
    std::string chunk = std::string("258\r\n") + std::string(600, 'x') + "\r\n";  // 600 bytes a chunk
    struct Case {
        const char* name;
        std::string request;
        const char* status;
    } cases[] = {
        {"chunked body over the limit", "POST /x HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n" + chunk + chunk,
         "413"},
        {"announced body over the limit", "POST /x HTTP/1.1\r\nHost: t\r\nContent-Length: 5000\r\n\r\n", "413"},
        {"header over the limit", "GET /x HTTP/1.1\r\nHost: t\r\nX-Pad: " + std::string(3000, 'a') + "\r\n\r\n", "431"},
        {"not HTTP", "HELLO THERE\r\n\r\n", "400"},
        {"bad chunk size", "POST /x HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", "400"},
    };
    start();
    for (const auto& c : cases) {
        RawConnection raw(server->port());
        ASSERT_TRUE(raw.send(c.request)) << c.name;
        EXPECT_TRUE(raw.readResponse().starts_with(std::string("HTTP/1.1 ") + c.status)) << c.name;
        EXPECT_TRUE(raw.closedWithin(2s)) << c.name;
    }
}

TEST_F(HttpServerTest, BodiesWithinTheLimitArriveWhole) {
    struct Case {
        const char* name;
        std::string request;
    } cases[] = {
        {"chunked", "POST /x HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n1f4\r\n" + std::string(500, 'y') +
                        "\r\n1f4\r\n" + std::string(500, 'y') + "\r\n0\r\n\r\n"},
        {"with a length", "POST /x HTTP/1.1\r\nHost: t\r\nContent-Length: 1000\r\n\r\n" + std::string(1000, 'y')},
    };
    start();
    for (const auto& c : cases) {
        RawConnection raw(server->port());
        ASSERT_TRUE(raw.send(c.request)) << c.name;
        std::string answer = raw.readResponse();
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << c.name;
        EXPECT_TRUE(answer.ends_with("\r\n\r\n1000")) << c.name << ": " << answer;
    }
}

TEST_F(HttpServerTest, AClientThatAsksToContinueIsToldToSendItsBody) {
    start();
    RawConnection raw(server->port());
    ASSERT_TRUE(raw.send("POST /x HTTP/1.1\r\nHost: t\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\n"));
    EXPECT_TRUE(raw.readResponse().starts_with("HTTP/1.1 100 Continue"));
    ASSERT_TRUE(raw.send("abc"));
    EXPECT_TRUE(raw.readResponse().ends_with("\r\n\r\n3"));
}

TEST_F(HttpServerTest, ConnectionsBeyondTheCapAreToldTheServerIsBusy) {
    start(3);
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawConnection>(server->port()));
        ASSERT_TRUE(held.back()->send(kGet));
        ASSERT_TRUE(held.back()->readResponse().starts_with("HTTP/1.1 200"));
    }
    RawConnection extra(server->port());
    extra.send(kGet);
    EXPECT_TRUE(extra.readResponse().starts_with("HTTP/1.1 503"));
    EXPECT_TRUE(extra.closedWithin(2s));
    // A place that frees up is given to the next client.
    held.pop_back();
    std::string answer;
    for (int attempt = 0; attempt < 50 && !answer.starts_with("HTTP/1.1 200"); ++attempt) {
        RawConnection next(server->port());
        next.send(kGet);
        answer = next.readResponse();
    }
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
}

TEST_F(HttpServerTest, StopAnswersTheRequestInHandAndClosesIdleConnections) {
    start();
    RawConnection busy(server->port()), idle(server->port());
    ASSERT_TRUE(idle.send(kGet));
    ASSERT_TRUE(idle.readResponse().starts_with("HTTP/1.1 200"));
    ASSERT_TRUE(busy.send("GET /slow HTTP/1.1\r\nHost: t\r\n\r\n"));
    slowEntered.get_future().wait();
    std::thread stopper([this] { server->stop(); });
    EXPECT_TRUE(idle.closedWithin(10s));
    release.set_value();
    std::string answer = busy.readResponse();
    stopper.join();
    release = std::promise<void>();  // TearDown lets it go again
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
    EXPECT_TRUE(answer.ends_with("slow done"));
    EXPECT_FALSE(RawConnection(server->port()).connected());
}

}  // namespace

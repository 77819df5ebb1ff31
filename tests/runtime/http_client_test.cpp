/*
 * Runs the HTTP client against a real server in the same process, so that answers, cookies,
 * timeouts and refusals come over a true socket. SetUp registers the routes, binds a port and
 * serves from a second thread, while the tests run the client on their own. A request goes in
 * through send and its callback runs inside pump; fetch wraps the two for tests that want just the
 * answer. Each test gets a fixture of its own, with its own server and client.
 */
#include "runtime/http_client.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

namespace {

// A real HTTP server on an ephemeral loopback port.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The answer's type is fixed, not copied from the request, so a test that reads it back
        // sees the answer's header.
        server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "application/x-amf");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(300000, 'x'), "application/octet-stream");
        });
        server.Get("/set", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "session=abc123; Path=/");
            res.set_content("ok", "text/plain");
        });
        // Gives back the Cookie header as the body, which lets a test see what the client sent;
        // without cookies the body is empty.
        server.Get("/whoami", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Cookie"), "text/plain");
        });
        server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("late", "text/plain");
        });
        // Half of a package at once, then nothing for 2.5 s, then the rest.
        server.Get("/stalls_midway", [](const httplib::Request&, httplib::Response& res) {
            // The provider is called again with the offset moved on by what was written: at 0 it
            // writes at once, at 100000 it sleeps first.
            res.set_content_provider(200000, "application/octet-stream",
                                     [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset == 100000) std::this_thread::sleep_for(std::chrono::milliseconds(2500));
                                         sink.write(std::string(100000, 'x').data(), 100000);
                                         return true;
                                     });
        });
        // 10 bytes every 300 ms: slow, but never still for long.
        server.Get("/trickles", [](const httplib::Request&, httplib::Response& res) {
            // 60 bytes at 10 a call make six calls, about 1.8 s in all.
            res.set_content_provider(60, "application/octet-stream",
                                     [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                         sink.write("0123456789", 10);
                                         return true;
                                     });
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        // One request per connection, and reads that give up after 0 s plus 200000 µs (0.2 s),
        // keep an idle connection from holding up the server's shutdown.
        server.set_keep_alive_max_count(1);
        server.set_read_timeout(0, 200000);
        port = server.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until stop, hence the thread. The port is bound before it
        // starts, so url() has its number, and the loop below holds the test back until the server
        // runs.
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        // stop makes the listening call return, and only then can join finish. A std::thread
        // destroyed while still joinable would end the process.
        server.stop();
        thread.join();
    }
    std::string url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(port) + path; }
    // Sends one request and pumps until its answer is in. The callback writes to locals by
    // reference, so it has to run before this returns; the check on done catches a pump that came
    // back without it.
    rt::HttpResponse fetch(rt::HttpRequest req) {
        rt::HttpResponse got;
        bool done = false;
        client.send(std::move(req), [&](const rt::HttpResponse& r) {
            got = r;
            done = true;
        });
        client.pump(true);
        EXPECT_TRUE(done);
        return got;
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    rt::HttpClient client;
};

TEST_F(HttpClientTest, PostsBytesAndReadsTheAnswer) {
    rt::HttpRequest req;
    req.method = "POST";
    req.url = url("/echo");
    // Starts with a zero byte: handled as a C string, this body would be empty.
    req.body = {0x00, 0x03, 0xFF, 0x10};
    req.headers = {"Content-Type: application/x-amf"};
    auto r = fetch(req);
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.body, (rt::Bytes{0x00, 0x03, 0xFF, 0x10}));
    EXPECT_EQ(r.contentType, "application/x-amf");
}

TEST_F(HttpClientTest, ResultsArriveOnlyFromPump) {
    bool done = false;
    rt::HttpRequest req;
    req.url = url("/set");
    client.send(req, [&](const rt::HttpResponse&) { done = true; });
    EXPECT_FALSE(done);
    EXPECT_EQ(client.inFlight(), 1u);
    client.pump(true);
    EXPECT_TRUE(done);
    EXPECT_EQ(client.inFlight(), 0u);
}

TEST_F(HttpClientTest, DownloadReportsProgressUpToTheExpectedSize) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> steps;
    bool done = false;
    rt::HttpRequest req;
    req.url = url("/big");
    client.send(
        req, [&](const rt::HttpResponse& r) { done = r.ok() && r.body.size() == 300000; },
        [&](std::uint64_t got, std::uint64_t expected) {
            steps.push_back({got, expected});
        });
    client.pump(true);
    EXPECT_TRUE(done);
    ASSERT_FALSE(steps.empty());
    // Only the last step is pinned, since how many pieces the body comes in is not fixed.
    EXPECT_EQ(steps.back().first, 300000u);
    EXPECT_EQ(steps.back().second, 300000u);
}

TEST_F(HttpClientTest, CookiesAreKeptForTheRun) {
    rt::HttpRequest set;
    set.url = url("/set");
    fetch(set);
    rt::HttpRequest who;
    who.url = url("/whoami");
    auto r = fetch(who);
    // Path is an instruction to the client; only the name and value go back to the server.
    EXPECT_EQ(std::string(r.body.begin(), r.body.end()), "session=abc123");
}

TEST_F(HttpClientTest, FailuresAreReportedNotThrown) {
    rt::HttpRequest missing;
    missing.url = url("/missing");
    auto r = fetch(missing);
    // A 404 is still an answer: error stays empty and the status alone makes ok() false.
    EXPECT_TRUE(r.error.empty());
    EXPECT_EQ(r.status, 404);
    EXPECT_FALSE(r.ok());

    rt::HttpRequest slow;
    slow.url = url("/slow");
    slow.timeout_ms = 200;
    r = fetch(slow);
    EXPECT_FALSE(r.error.empty());

    // Nothing listens on the port any more, so the connection itself fails.
    server.stop();
    rt::HttpRequest refused;
    refused.url = url("/echo");
    r = fetch(refused);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(r.ok());
}

// The stall limit counts from the last byte, wherever in the transfer the bytes stop: a burst
// of bytes before the stall does not buy more time, and a slow transfer that keeps moving
// may take longer than the limit in all.
TEST_F(HttpClientTest, AStallEndsTheTransferAnywhereButASlowOneGoesOn) {
    struct Case {
        const char* path;
        bool ends;
    } cases[] = {{"/stalls_midway", true}, {"/trickles", false}};
    for (const auto& c : cases) {
        rt::HttpRequest req;
        req.url = url(c.path);
        // Lies between the two routes' pauses: 2500 ms is over it, 300 ms is under it, though the
        // trickle's 1.8 s in all is longer.
        req.stall_ms = 1000;
        auto r = fetch(req);
        if (c.ends) {
            EXPECT_EQ(r.error, "no byte came for 1000 ms") << c.path;
        } else {
            EXPECT_TRUE(r.ok()) << c.path << ": " << r.error;
            EXPECT_EQ(r.body.size(), 60u) << c.path;
        }
    }
}

TEST_F(HttpClientTest, OnlyWebAddressesAreFetched) {
    rt::HttpRequest file;
    file.url = "file:///etc/passwd";
    auto r = fetch(file);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.body.empty());
}

}  // namespace

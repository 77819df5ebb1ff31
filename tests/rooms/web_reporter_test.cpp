// The reporter on its own against a real web host: what it keeps while the host is down,
// and what reaches the host once it is back.
#include <chrono>
#include <thread>

#include "support/web_fixture.hpp"
#include "web_reporter.hpp"

namespace {

class WebReporterTest : public WebFixture {
protected:
    void TearDown() override {
        if (thread.joinable()) {
            boost::asio::post(io, [this] {
                reporter->stop();
                work.reset();
            });
            thread.join();
        }
        reporter.reset();
        WebFixture::TearDown();
    }
    void start(roomserver::ReportRetryConfig retry, int port) {
        reporter = std::make_unique<roomserver::WebReporter>(io, "http://127.0.0.1:" + std::to_string(port),
                                                             kTestRoomsKey, retry);
    }
    void run() {
        thread = std::thread([this] { io.run(); });
    }
    void report(const std::string& hand) {
        reporter->report({{"ann", hand, "T1", 100, 100, 0, 0, "lost"}}, [this] {
            recordedAtDone.push_back(sql("SELECT COUNT(*) FROM dealer_hands").front());
            ++done;
        });
    }
    /// Polls `cond` for at most 5 s of real time.
    static bool until(const std::function<bool()>& cond) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
    std::unique_ptr<roomserver::WebReporter> reporter;
    std::thread thread;
    std::atomic<int> done{0};
    std::vector<std::string> recordedAtDone;  ///< hands on record when each callback ran
};

TEST_P(WebReporterTest, KeepsTheNewestHandsUpToItsBoundAndDeliversThemInOrderOnceTheHostIsBack) {
    registerPlayer(*client(), "ann");
    int port = server->port();
    server.reset();
    start({.firstDelayMs = 1, .maxDelayMs = 10, .timeoutMs = 5000, .maxHands = 3}, port);
    // Made before the first attempt ends: h1 is on its way and stays, the oldest behind it go.
    for (const char* h : {"h1", "h2", "h3", "h4", "h5"}) report(h);
    const auto& counts = reporter->counts();
    EXPECT_EQ(counts.unsent, 3u);
    EXPECT_EQ(counts.overflowed, 2u);
    run();
    ASSERT_TRUE(until([&] { return counts.attempts >= 3; }));
    // No table waits on a host that is down: every report's callback has run.
    EXPECT_TRUE(until([&] { return done == 5; }));
    EXPECT_EQ(counts.unsent, 3u);
    config.port = port;
    server = start_web_host(config);
    ASSERT_TRUE(until([&] { return counts.unsent == 0; }));
    EXPECT_EQ(counts.delivered, 3u);
    std::vector<std::string> ids;
    for (const auto& r : sql("SELECT id FROM dealer_hands ORDER BY rowid")) ids.push_back(r);
    EXPECT_EQ(ids, (std::vector<std::string>{"h1", "h4", "h5"}));
}

TEST_P(WebReporterTest, AReportWaitsForItsOwnFirstAnswerWhileTheHostIsUp) {
    registerPlayer(*client(), "ann");
    start({.firstDelayMs = 1, .maxDelayMs = 10, .timeoutMs = 5000, .maxHands = 3}, server->port());
    report("h1");
    report("h2");
    EXPECT_EQ(done, 0);
    run();
    ASSERT_TRUE(until([&] { return done == 2; }));
    EXPECT_EQ(recordedAtDone, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(reporter->counts().attempts, 2u);
}

INSTANTIATE_TEST_SUITE_P(Storage, WebReporterTest, ::testing::Values("sqlite"));

}  // namespace

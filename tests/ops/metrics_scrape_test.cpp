// /metrics read while players register and sign in: the counters move by what was done, and
// every scrape in between is a whole, well-formed answer. /healthz and /readyz answer too.
#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <sstream>
#include <thread>

#include "support/admin_probe.hpp"
#include "support/amf_client.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"
#include "web_server.hpp"

namespace {

const char* kRegister = "palvena/palvena_registration/user_registration";
const char* kLogin = "palvena/palvena_login/login";

/// Every line a comment or `name{labels} number`, and the text ends with a line's end.
bool well_formed(const std::string& text) {
    static const std::regex sample(R"(^[a-zA-Z_:][a-zA-Z0-9_:]*(\{[^}]*\})? ([-+0-9.eE]+|[-+]?Inf|NaN)$)");
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#' && !std::regex_match(line, sample)) return false;
    return !text.empty() && text.back() == '\n';
}

TEST(Metrics, ScrapedDuringALoadTheCountersMoveByTheRequestsMade) {
    TempDir dir;
    ChildProcess server({ORVANTA_SERVER_BIN, "--port", "0", "--admin-port", "0", "--fast-hash", "--data",
                         (dir.path() / "d").string()},
                        dir.path() / "stderr");
    int port = server.portAfter("listening on"), admin = server.portAfter("admin on");
    ASSERT_GT(port, 0);
    ASSERT_GT(admin, 0);
    std::string gateway = "http://127.0.0.1:" + std::to_string(port) + web::kGatewayPath;
    EXPECT_EQ(admin_get(admin, "/healthz").status, 200);
    EXPECT_EQ(admin_get(admin, "/readyz").status, 200);
    EXPECT_EQ(admin_get(admin, "/nothing").status, 404);

    const std::string before = admin_get(admin, "/metrics").body;
    constexpr int kThreads = 4, kEach = 10, kWrong = 5, kRight = 3;
    std::atomic<bool> loading{true};
    std::atomic<int> scrapes{0}, badScrapes{0};
    std::thread scraper([&] {
        while (loading) {
            auto m = admin_get(admin, "/metrics");
            ++scrapes;
            if (m.status != 200 || !well_formed(m.body)) ++badScrapes;
        }
    });
    std::vector<std::thread> players;
    for (int t = 0; t < kThreads; ++t)
        players.emplace_back([&, t] {
            AmfClient c(gateway);
            for (int i = 0; i < kEach; ++i)
                c.call(kRegister, rt::Record{{"userName", "m" + std::to_string(t) + "_" + std::to_string(i)},
                                             {"pass", "pw"}, {"type", "email"}});
        });
    for (auto& p : players) p.join();
    AmfClient c(gateway);
    for (int i = 0; i < kWrong; ++i) c.call(kLogin, rt::Record{{"userName", "m0_0"}, {"pass", "wrong"}});
    for (int i = 0; i < kRight; ++i) c.call(kLogin, rt::Record{{"userName", "m1_" + std::to_string(i)}, {"pass", "pw"}});
    c.call("palvena/no_such/service", rt::Record{{"userName", "m0_0"}});
    loading = false;
    scraper.join();
    const std::string after = admin_get(admin, "/metrics").body;

    EXPECT_GT(scrapes, 0);
    EXPECT_EQ(badScrapes, 0);
    auto moved = [&](const std::string& name, std::initializer_list<std::string> labels) {
        return metric(after, name, labels) - metric(before, name, labels);
    };
    const std::string reg = "service=\"" + std::string(kRegister) + "\"", login = "service=\"" + std::string(kLogin) + "\"";
    EXPECT_EQ(moved("orvanta_web_calls_total", {reg, "outcome=\"ok\""}), kThreads * kEach);
    EXPECT_EQ(moved("orvanta_web_call_seconds_count", {reg}), kThreads * kEach);
    EXPECT_EQ(moved("orvanta_web_calls_total", {login, "outcome=\"ok\""}), kWrong + kRight);
    // An unknown service is counted under one label, never under the client's text.
    EXPECT_EQ(moved("orvanta_web_calls_total", {"service=\"unknown\"", "outcome=\"fault\""}), 1);
    EXPECT_EQ(after.find("no_such"), std::string::npos);
    EXPECT_EQ(moved("orvanta_web_sign_ins_total", {"result=\"refused\""}), kWrong);
    EXPECT_EQ(moved("orvanta_web_sign_ins_total", {"result=\"ok\""}), kRight);
    // Each registration and sign-in writes: group commits ran, none of more than every writer at once.
    EXPECT_GE(moved("orvanta_db_commit_batch_size_count", {}), 1);
    EXPECT_GE(moved("orvanta_db_commit_batch_size_sum", {}), kThreads * kEach);
    EXPECT_EQ(moved("orvanta_db_commit_wait_seconds_count", {}), moved("orvanta_db_commit_batch_size_count", {}));
    EXPECT_NE(after.find("orvanta_web_open_connections"), std::string::npos);

    // The log says what an operator needs, with a time and a level, and no password.
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(), 0);
    std::string log = server.stderrText();
    EXPECT_NE(log.find(" info sign_in_refused name=m0_0 address=127.0.0.1 reason=\"wrong name or password\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" info stop_ended "), std::string::npos) << log;
    EXPECT_EQ(log.find("wrong\""), std::string::npos) << "a password reached the log";
    EXPECT_TRUE(log.size() > 24 && log[4] == '-' && log[10] == 'T' && log[23] == 'Z') << log.substr(0, 40);
}

TEST(Metrics, RoomServerAnswersHealthReadinessAndItsReportFigures) {
    TempDir dir;
    ChildProcess rooms({ORVANTA_ROOMS_BIN, "--port", "0", "--http-port", "-1", "--admin-port", "0"}, dir.path() / "stderr");
    int admin = rooms.portAfter("admin on");
    ASSERT_GT(admin, 0);
    EXPECT_EQ(admin_get(admin, "/healthz").status, 200);
    auto ready = admin_get(admin, "/readyz");
    EXPECT_EQ(ready.status, 200) << ready.body;
    auto m = admin_get(admin, "/metrics");
    EXPECT_EQ(m.status, 200);
    for (const char* name : {"orvanta_rooms_report_queue", "orvanta_rooms_reports_refused_total",
                             "orvanta_rooms_reports_delivered_total", "orvanta_rooms_open_connections"})
        EXPECT_NE(m.body.find(std::string("# TYPE ") + name), std::string::npos) << name << "\n" << m.body;
    rooms.signal(SIGTERM);
    EXPECT_EQ(rooms.wait(), 0);
    EXPECT_NE(rooms.stderrText().find(" info stop_ended "), std::string::npos) << rooms.stderrText();
}

}  // namespace

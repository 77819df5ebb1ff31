// The hand-report figures of both sides, in one process: hands the room server settled and
// reported, what the web host answered, a forged report counted as refused.
#include <chrono>
#include <thread>

#include "metrics.hpp"
#include "support/admin_probe.hpp"
#include "support/web_fixture.hpp"
#include "web_reporter.hpp"

namespace {

class ReportMetricsTest : public WebFixture {};

TEST_P(ReportMetricsTest, SettledHandsAndTheWebHostsAnswersAreCounted) {
    registerPlayer(*client(), "ann");
    const std::string before = ops::render_metrics();
    boost::asio::io_context io;
    roomserver::WebReporter reporter(io, server->baseUrl(), kTestRoomsKey);
    int done = 0;
    reporter.report({{"ann", "mh1", "T1", 100, 100, 0, 0, "lost"}, {"ann", "mh2", "T1", 100, 100, 200, 0, "won"}},
                    [&] { ++done; });
    while (done == 0) io.run_one();
    // A report signed with another key: refused, and counted by its status.
    EXPECT_EQ(post_hand_report(server->baseUrl(), roomserver::hand_report_json({}), "another-key-0123456789"), 401);
    const std::string after = ops::render_metrics();
    auto moved = [&](const std::string& name, std::initializer_list<std::string> labels) {
        return metric(after, name, labels) - metric(before, name, labels);
    };
    EXPECT_EQ(moved("orvanta_rooms_hands_settled_total", {}), 2);
    EXPECT_EQ(moved("orvanta_web_hand_reports_total", {"status=\"200\""}), 1);
    EXPECT_EQ(moved("orvanta_web_hand_reports_total", {"status=\"401\""}), 1);
    EXPECT_EQ(reporter.counts().delivered, 1u);
    reporter.stop();
}

INSTANTIATE_TEST_SUITE_P(Storage, ReportMetricsTest, ::testing::Values("sqlite"));

}  // namespace

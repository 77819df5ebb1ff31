// Expired sessions leave the database on their own, without waiting for someone to sign in.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/web_fixture.hpp"

namespace {

TEST(SessionPurge, ExpiredSessionsAreRemovedPeriodicallyAndLiveOnesKept) {
    TempDir dir;
    auto config = test_web_config(dir.path());
    auto clock = std::make_shared<std::atomic<std::int64_t>>(1'700'000'000);
    config.now = [clock] { return clock->load(); };
    config.sessionPurgeInterval = std::chrono::milliseconds(20);
    auto server = start_web_host(config);
    AmfClient ann(server->baseUrl() + web::kGatewayPath);
    ann.call("palvena/palvena_registration/user_registration",
             rt::Record{{"userName", "ann"}, {"pass", "x"}, {"type", "email"}});
    auto db = dir.path() / "server" / "orvanta.db";
    ASSERT_EQ(sql_rows(db, "SELECT COUNT(*) FROM sessions"), std::vector<std::string>{"1"});
    // A few purges pass while the session is still good: it stays.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sql_rows(db, "SELECT COUNT(*) FROM sessions"), std::vector<std::string>{"1"});
    *clock += 31 * 86400;
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        gone = sql_rows(db, "SELECT COUNT(*) FROM sessions") == std::vector<std::string>{"0"};
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the expired session is still stored";
}

}  // namespace

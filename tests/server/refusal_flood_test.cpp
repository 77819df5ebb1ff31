// A flood of refused reports costs the disk a bound, not what the flood sends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

#include "refusal_quota.hpp"
#include "sign_in_throttle.hpp"
#include "runtime/log.hpp"
#include "support/service_names.hpp"
#include "support/web_fixture.hpp"

namespace fs = std::filesystem;

namespace {

using rt::Record;
using namespace svc;

std::uintmax_t size_of(const fs::path& p) {
    std::error_code ec;
    auto n = fs::file_size(p, ec);
    return ec ? 0 : n;
}

class RefusalFlood : public WebFixture {
protected:
    std::uintmax_t storageBytes() {
        fs::path db = config.dataDir / "orvanta.db";
        return size_of(db) + size_of(db.string() + "-wal");
    }
};

TEST(RefusalQuota, CountsPerKeyAndInAllWithinEachWindow) {
    web::RefusalQuota q({60, 2, 3});
    EXPECT_TRUE(q.admit(1, 0));
    EXPECT_TRUE(q.admit(1, 10));
    EXPECT_FALSE(q.admit(1, 20));  // the key's two
    EXPECT_TRUE(q.admit(2, 30));
    EXPECT_FALSE(q.admit(3, 40));  // three in all
    EXPECT_EQ(q.takeSkipped(), 2);
    EXPECT_EQ(q.takeSkipped(), 0);
    EXPECT_TRUE(q.admit(1, 60));  // a new window
    EXPECT_TRUE(q.admit(3, 61));
}

// 20 players, each with an Andar Bahar game open, send for ten seconds forged win reports
// carrying a 60-KB text (under the body cap: the service refuses them) and a 100-KB one (over
// it: refused before any service reads it). Each would once have been kept whole: 24 MB.
// Now at most the quota's records are kept, 60 a minute in all, in the at most two minutes
// ten seconds can touch: 120 summaries of under 1 KB, which the database (with its journal)
// holds in under 2 MB; the log takes at most 20 lines a minute of at most 300 bytes, and a
// line saying how many it left out.
TEST_P(RefusalFlood, TenSecondsOfRefusedReportsGrowTheDatabaseAndTheLogByABound) {
    constexpr int kPlayers = 20, kSeconds = 10, kUnderCapPerSecond = 2;
    constexpr std::uintmax_t kStorageBound = 2 * 1024 * 1024, kLogBound = 16 * 1024;
    std::vector<std::unique_ptr<AmfClient>> clients;
    std::vector<rt::Value> games;
    for (int i = 0; i < kPlayers; ++i) {
        clients.push_back(client());
        registerPlayer(*clients.back(), "p" + std::to_string(i));
        games.push_back(clients.back()->call(kAbStart, Record{{"userName", "p" + std::to_string(i)}})["manpattanGameId"]);
    }
    auto forged = [&](int i, std::size_t bytes) {
        return Record{{"userName", "p" + std::to_string(i)}, {"manpattanGameId", games[i]},
                      {"status", "win"},                      {"round", 1},
                      {"winAmount", 40000},                   {"andarCards", rt::List{std::string(bytes, 'x')}},
                      {"baharCards", rt::List{}}};
    };
    TempDir logDir;
    fs::path log = logDir.path() / "server.log";
    rt::log::setFile(log.string());
    std::uintmax_t storageBefore = storageBytes();
    int refused = 0, tooLarge = 0;
    for (int s = 0; s < kSeconds; ++s, clockOffset += 1)
        for (int i = 0; i < kPlayers; ++i) {
            for (int k = 0; k < kUnderCapPerSecond; ++k)
                refused += clients[i]->call(kAbDeal, forged(i, 60 * 1024)).message() == "0";
            // 413, or the connection closed under the client while it was still sending.
            long status = clients[i]->call(kAbDeal, forged(i, 100 * 1024)).httpStatus;
            tooLarge += status == 413 || status == 0;
        }
    rt::log::setFile("");
    EXPECT_EQ(refused, kPlayers * kSeconds * kUnderCapPerSecond);
    EXPECT_EQ(tooLarge, kPlayers * kSeconds);
    EXPECT_EQ(server->callsReceived(kAbDeal), static_cast<std::uint64_t>(refused));  // none over the cap got in

    auto kept = sql("SELECT COUNT(*), COALESCE(MAX(LENGTH(report) + LENGTH(reason) + LENGTH(round_id)), 0) "
                    "FROM refused_reports");
    ASSERT_EQ(kept.size(), 1u);
    int rows = std::stoi(kept[0].substr(0, kept[0].find('|')));
    int widest = std::stoi(kept[0].substr(kept[0].find('|') + 1));
    EXPECT_GT(rows, 0);
    EXPECT_LE(rows, 2 * web::kRefusalRecords.total);
    EXPECT_LT(widest, 1024);
    std::uintmax_t storageGrowth = storageBytes() - storageBefore, logGrowth = size_of(log);
    EXPECT_LE(storageGrowth, kStorageBound);
    EXPECT_LE(logGrowth, kLogBound);
    std::cout << "flood: " << rows << " summaries kept (widest " << widest << " bytes), storage +" << storageGrowth
              << " bytes, log +" << logGrowth << " bytes\n";
}

// Refusals that cost the sender nothing (no hash, no signature) write at most the quota's
// lines, however many come.
TEST_P(RefusalFlood, RefusalsThatCostTheSenderNothingWriteAtMostTheQuotasLines) {
    constexpr int kFlood = 200;
    struct Case {
        const char* name;
        bool roomsKey;                     // the host holds the key shared with a room server
        std::function<void(AmfClient&)> send;  // one refused request
    };
    const Case cases[] = {
        {"a sign-in without a password", true,
         [](AmfClient& c) { c.call(kLogin, Record{{"userName", "ann"}, {"pass", ""}, {"type", "email"}}); }},
        {"a sign-in held back by the throttle", true,
         [](AmfClient& c) { c.call(kLogin, Record{{"userName", "ann"}, {"pass", "wrong"}, {"type", "email"}}); }},
        {"an unsigned stake", true, [this](AmfClient&) { post_stake(server->baseUrl(), "ann", "h", "bet", 100, "forged"); }},
        {"an unsigned hand report", true,
         [this](AmfClient&) { post_hand_report(server->baseUrl(), hand_json("ann", "h", 100, 100, 200), "forged"); }},
        {"a hand report to a host without the rooms key", false,
         [this](AmfClient&) { post_hand_report(server->baseUrl(), hand_json("ann", "h", 100, 100, 200)); }},
    };
    registerPlayer(*client(), "ann");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        server.reset();  // a quota of its own
        config.roomsKey = k.roomsKey ? kTestRoomsKey : "";
        server = start_web_host(config);
        auto c = client();
        // Guesses enough to be held back: each checked a password, and is logged.
        for (int i = 0; i < web::throttle::kAccountFromAddress.freeFailures; ++i)
            c->call(kLogin, Record{{"userName", "ann"}, {"pass", "wrong"}, {"type", "email"}});
        TempDir logDir;
        fs::path log = logDir.path() / "server.log";
        rt::log::setFile(log.string());
        for (int i = 0; i < kFlood; ++i) k.send(*c);
        rt::log::setFile("");
        std::ifstream in(log);
        int lines = 0;
        for (std::string line; std::getline(in, line);) ++lines;
        EXPECT_GT(lines, 0);
        EXPECT_LE(lines, web::kRefusalLogLines.total);  // the clock stands still: one window
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, RefusalFlood, ::testing::Values("sqlite"));

}  // namespace

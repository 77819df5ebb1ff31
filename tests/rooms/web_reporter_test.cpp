// The room server's side of the money on its own, against a real web host (and a host that
// fails on purpose): stakes taken once, reports booked once, each report on its own, and what
// its own file keeps across a stop.
#include <chrono>
#include <thread>

#include "support/web_fixture.hpp"
#include "support/web_host_proxy.hpp"
#include "web_reporter.hpp"

namespace {

using roomserver::HandReport;
using roomserver::Settlement;
using roomserver::StakeAnswer;

class WebReporterTest : public WebFixture {
protected:
    void SetUp() override {
        WebFixture::SetUp();
        if (IsSkipped()) return;
        thread = std::thread([this] { io.run(); });
    }
    void TearDown() override {
        close();
        onIo([this] { work.reset(); });
        thread.join();
        WebFixture::TearDown();
    }
    /// Runs `fn` on the reporter's thread and waits for it.
    void onIo(const std::function<void()>& fn) {
        std::promise<void> ran;
        boost::asio::post(io, [&] {
            fn();
            ran.set_value();
        });
        ran.get_future().wait();
    }
    /// A reporter on a store kept in `file` (a stop and a new open() is a restart).
    void open(const std::string& key = kTestRoomsKey, int port = 0, roomserver::ReportRetryConfig retry = fast()) {
        close();
        onIo([&] {
            store = std::make_unique<roomserver::HandStore>(file);
            reporter = std::make_unique<roomserver::WebReporter>(
                io, "http://127.0.0.1:" + std::to_string(port ? port : server->port()), key, *store, retry);
        });
    }
    /// Drops the reporter as a killed process would: nothing more is sent, the file stays.
    void close() {
        if (reporter) onIo([this] {
            reporter->stop();
            reporter.reset();
            store.reset();
        });
    }
    static roomserver::ReportRetryConfig fast() {
        roomserver::ReportRetryConfig r;
        r.firstDelayMs = 1;
        r.maxDelayMs = 10;
        r.maxServerErrors = 3;
        return r;
    }
    StakeAnswer take(const std::string& hand, const std::string& step, std::int64_t amount,
                     const std::string& player = "ann") {
        std::promise<StakeAnswer> answer;
        onIo([&] { reporter->take({player, hand, "T1", step, amount}, [&](StakeAnswer a) { answer.set_value(a); }); });
        return answer.get_future().get();
    }
    /// Reports a hand; gives what its first attempt made of it.
    Settlement report(const std::string& hand, std::int64_t staked, std::int64_t returned,
                      const std::string& outcome = "returned", const std::string& player = "ann") {
        std::promise<Settlement> answer;
        onIo([&] {
            reporter->report(HandReport{player, hand, "T1", 100, staked, returned, 0, outcome},
                             [&](Settlement s) { answer.set_value(s); });
        });
        return answer.get_future().get();
    }
    static bool until(const std::function<bool()>& cond) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    std::string coins(const std::string& name = "ann") {
        return sql("SELECT coins FROM players WHERE name = '" + name + "'").front();
    }
    /// The balance must be what the ledger says it is.
    void expectLedgerAgrees(const std::string& name = "ann") {
        EXPECT_EQ(sql("SELECT SUM(l.delta) FROM ledger l JOIN players p ON p.id = l.player_id WHERE p.name = '" +
                      name + "'")
                      .front(),
                  coins(name));
    }

    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
    std::thread thread;
    std::string file = (dir.path() / "rooms-hands.db").string();
    std::unique_ptr<roomserver::HandStore> store;
    std::unique_ptr<roomserver::WebReporter> reporter;
};

TEST_P(WebReporterTest, StakesAreTakenOnceAHandAndItsReportPaysOnceAgainstThem) {
    registerPlayer(*client(), "ann");
    open();
    StakeAnswer bet = take("h1", "bet", 100);
    EXPECT_EQ(bet.result, StakeAnswer::Taken);
    EXPECT_EQ(bet.coins, 4900);
    // Asked again (an answer lost on the way): the same stake, not a second one.
    EXPECT_EQ(take("h1", "bet", 100).coins, 4900);
    EXPECT_EQ(take("h1", "double", 100).coins, 4800);
    // An extra stake must be what the bet makes it.
    EXPECT_EQ(take("h1", "insurance", 100).result, StakeAnswer::NotEnoughCoins);
    EXPECT_EQ(coins(), "4800");
    Settlement s = report("h1", 200, 400);
    EXPECT_TRUE(s.settled);
    EXPECT_EQ(s.coins, 5200);
    // The same hand again, as a resend after a lost answer would be: booked, not paid twice.
    EXPECT_EQ(post_hand_report(server->baseUrl(), hand_json("ann", "h1", 100, 200, 400)), 200);
    EXPECT_EQ(coins(), "5200");
    // A stake for a settled hand is refused.
    EXPECT_EQ(take("h1", "split", 100).result, StakeAnswer::NotEnoughCoins);
    EXPECT_EQ(coins(), "5200");
    expectLedgerAgrees();
}

TEST_P(WebReporterTest, ExtraStakesAtTheEdgeOfABalanceAreRefusedWhole) {
    registerPlayer(*client(), "ann");
    open();
    struct Case {
        const char* step;
        std::int64_t bet, extra;
    };
    // 5000 coins: the bet leaves less than the double, the split or the insurance needs.
    const Case cases[] = {{"double", 2600, 2600}, {"split", 2600, 2600}, {"insurance", 4000, 2000}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        std::string hand = "edge" + std::to_string(++n);
        ASSERT_EQ(take(hand, "bet", c.bet).result, StakeAnswer::Taken);
        StakeAnswer extra = take(hand, c.step, c.extra);
        EXPECT_EQ(extra.result, StakeAnswer::NotEnoughCoins);
        EXPECT_EQ(extra.coins, 5000 - c.bet);
        // A hand that claims the refused stake is not booked; the true one is.
        EXPECT_FALSE(report(hand, c.bet + c.extra, 2 * (c.bet + c.extra)).settled);
        EXPECT_EQ(coins(), std::to_string(5000 - c.bet));
        EXPECT_TRUE(report(hand + "-bis", 0, 0, "void").settled);  // a hand never staked returns nothing
        onIo([] {});
        close();
        open();
        EXPECT_TRUE(report(hand, 0, 0, "void").settled);  // its bet goes back
        EXPECT_EQ(coins(), "5000");
    }
    expectLedgerAgrees();
}

TEST_P(WebReporterTest, BetsOutsideTheTableLimitsAreNeverTaken) {
    registerPlayer(*client(), "ann");
    open();
    for (std::int64_t bet : {std::int64_t{0}, std::int64_t{50}, std::int64_t{150}, std::int64_t{1'000'000'000}}) {
        SCOPED_TRACE(bet);
        EXPECT_NE(take("l" + std::to_string(bet), "bet", bet).result, StakeAnswer::Taken);
    }
    EXPECT_EQ(coins(), "5000");
}

TEST_P(WebReporterTest, ReportsWaitingForADownHostAreKeptOnDiskAndPaidOnceAfterARestart) {
    registerPlayer(*client(), "ann");
    open();
    ASSERT_EQ(take("k1", "bet", 100).result, StakeAnswer::Taken);
    ASSERT_EQ(take("k2", "bet", 100).result, StakeAnswer::Taken);
    ASSERT_EQ(take("k3", "bet", 100).result, StakeAnswer::Taken);  // dealt, never settled
    int port = server->port();
    server.reset();
    EXPECT_FALSE(report("k1", 100, 200).settled);
    EXPECT_FALSE(report("k2", 100, 0, "lost").settled);
    EXPECT_EQ(reporter->counts().unsent, 2u);
    close();  // killed: the reports and the open hand are in the file only
    config.port = port;
    server = start_web_host(config);
    open();
    onIo([this] { reporter->resume(); });
    ASSERT_TRUE(until([&] { return reporter->counts().delivered == 3; }));
    // k1 paid 200, k2 nothing, k3 voided: its stake back. Nothing twice.
    EXPECT_EQ(coins(), std::to_string(5000 - 300 + 200 + 100));
    EXPECT_EQ(sql("SELECT id || ':' || outcome || ':' || returned FROM dealer_hands ORDER BY id"),
              (std::vector<std::string>{"k1:returned:200", "k2:lost:0", "k3:void:100"}));
    close();
    open();
    onIo([this] { reporter->resume(); });
    onIo([] {});
    EXPECT_EQ(reporter->counts().attempts, 0u);  // nothing was left to send
    expectLedgerAgrees();
}

TEST_P(WebReporterTest, AReportTheHostCannotBookIsSetAsideWhileTheOthersFlow) {
    registerPlayer(*client(), "ann");
    // A host that answers 500 for one hand and forwards the rest to the real one.
    WebHostProxy failing(server->baseUrl(), [](const std::string& path, const std::string& body) {
        bool bad = path == rooms::proto::kHandReportPath && body.find("\"bad\"") != std::string::npos;
        return bad ? WebHostProxy::Fate{false, 500} : WebHostProxy::Fate{};
    });
    ASSERT_FALSE(failing.start());
    open(kTestRoomsKey, failing.port());
    ASSERT_EQ(take("bad", "bet", 100).result, StakeAnswer::Taken);
    ASSERT_EQ(take("good", "bet", 100).result, StakeAnswer::Taken);
    EXPECT_FALSE(report("bad", 100, 200).settled);
    // Behind it, another hand is booked at once.
    Settlement good = report("good", 100, 200);
    EXPECT_TRUE(good.settled);
    EXPECT_EQ(good.coins, 5000);
    ASSERT_TRUE(until([&] { return reporter->counts().deadLettered == 1; }));
    EXPECT_EQ(reporter->counts().unsent, 0u);
    onIo([this] { EXPECT_EQ(store->deadLetters(), 1u); });
    EXPECT_EQ(coins(), "5000");  // the bad hand's bet stays taken until someone books it by hand
    expectLedgerAgrees();
}

TEST_P(WebReporterTest, AKeyTheHostRefusesKeepsTheHandsAndSaysSo) {
    registerPlayer(*client(), "ann");
    open("not-the-key-the-web-host-holds");
    EXPECT_EQ(take("x1", "bet", 100).result, StakeAnswer::Unavailable);
    EXPECT_FALSE(report("x1", 100, 200).settled);
    ASSERT_TRUE(until([&] { return reporter->counts().keyRefused >= 3; }));
    EXPECT_EQ(reporter->counts().unsent, 1u);
    EXPECT_EQ(reporter->counts().deadLettered, 0u);
    EXPECT_EQ(coins(), "5000");
}

INSTANTIATE_TEST_SUITE_P(Storage, WebReporterTest, ::testing::Values("sqlite"));

}  // namespace

// A room server killed (SIGKILL) and started again on its hand file: a hand dealt but never
// settled gives its stake back, a hand settled while the web host was away is paid once.
#include <signal.h>

#include <fstream>

#include "support/child_process.hpp"
#include "support/rooms_fixture.hpp"
#include "support/web_fixture.hpp"

namespace {

std::vector<std::string> rooms_command(std::vector<std::string> args) {
    args.insert(args.begin(), ORVANTA_ROOMS_BIN);
    return args;
}

/// A room server process; its port is read from its first line ("orvanta-rooms on HOST:PORT").
struct RoomsProcess {
    RoomsProcess(std::vector<std::string> args, const std::filesystem::path& log)
        : child(rooms_command(std::move(args)), log) {
        if (auto l = child.line()) {
            auto colon = l->rfind(':');
            if (colon != std::string::npos) port_ = std::atoi(l->c_str() + colon + 1);
        }
    }
    void kill() {
        child.signal(SIGKILL);
        child.wait();
    }
    int port() const { return port_; }
    ChildProcess child;
    int port_ = 0;
};

class RestartTest : public WebFixture {
protected:
    std::unique_ptr<RoomsProcess> startRooms() {
        std::ofstream(dir.path() / "rooms.key") << kTestRoomsKey << "\n";
        auto p = std::make_unique<RoomsProcess>(
            std::vector<std::string>{"--port", "0", "--http-port", "-1", "--admin-port", "-1", "--web-host", server->baseUrl(), "--report-key-file",
            (dir.path() / "rooms.key").string(), "--hand-file", (dir.path() / "rooms-hands.db").string(),
            "--report-retry-max-ms", "500", "--result-wait-ms", "300", "--fixed-shoe",
            "1:10 2:9 3:7 4:10 1:10 2:9 3:7 4:10"},
            dir.path() / ("rooms-" + std::to_string(++runs) + ".log"));
        EXPECT_GT(p->port(), 0) << p->child.stderrText();
        return p;
    }
    bool until(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            runtime.advanceFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    /// Ann at T1, her bet of 100 dealt.
    std::pair<std::shared_ptr<rooms::RoomClient>, std::unique_ptr<ClientLog>> dealt(AmfClient& web, int port) {
        std::string ticket =
            rt::to_text(web.call("palvena/palvena_blackjack/roomTicket", rt::Record{{"userName", "ann"}})["ticket"]);
        auto c = std::make_shared<rooms::RoomClient>(runtime);
        auto log = std::make_unique<ClientLog>(*c);
        rooms::ClientConfig cc;
        cc.port = port;
        cc.httpPort = -1;
        cc.debug = false;
        c->connect(cc);
        EXPECT_TRUE(until([&] { return c->isConnected(); }));
        c->login("ann", ticket, "BlackJack");
        c->joinRoom("T1");
        EXPECT_TRUE(until([&] { return c->pendingRequests() == 0; }));
        auto room = c->getRoomByName("T1");
        c->sendXtMessage("register_user_request", {{"request", "register my name"}, {"seat_no", 2}}, room);
        c->sendXtMessage("register_user_request", {{"request", "this is my bet"}, {"my_bet", 100}}, room);
        EXPECT_TRUE(until([&] {
            return std::count(log->answers.begin(), log->answers.end(), "Game_cards_thrown") == 1;
        }));
        return {c, std::move(log)};
    }
    std::string coins() { return sql("SELECT coins FROM players WHERE name = 'ann'").front(); }

    rt::Runtime runtime{rt::RuntimeConfig{}};
    int runs = 0;
};

TEST_P(RestartTest, AKilledRoomServerKeepsNoStakeOfAnUnsettledHandAndPaysASettledOneOnce) {
    auto web = client();
    registerPlayer(*web, "ann");
    {
        auto rooms = startRooms();
        auto [c, log] = dealt(*web, rooms->port());
        EXPECT_EQ(coins(), "4900");
        rooms->kill();  // mid-hand
    }
    EXPECT_EQ(coins(), "4900");
    auto again = startRooms();
    // The hand never settled is voided at the start: its stake comes back.
    ASSERT_TRUE(until([&] { return coins() == "5000"; }));
    EXPECT_EQ(sql("SELECT outcome FROM dealer_hands"), std::vector<std::string>{"void"});

    // A hand that ends while the web host is away, then a kill before it came back.
    auto [c, log] = dealt(*web, again->port());
    int port = server->port();
    server.reset();
    c->sendXtMessage("register_user_request", {{"request", "start dealer game"}, {"none", 0}}, c->getRoomByName("T1"));
    ASSERT_TRUE(until([&] { return std::count(log->answers.begin(), log->answers.end(), "show_game_result") == 1; }));
    again->kill();
    config.port = port;
    server = start_web_host(config);
    EXPECT_EQ(coins(), "4900");
    auto third = startRooms();
    ASSERT_TRUE(until([&] { return coins() == "5100"; }));
    third->kill();
    auto fourth = startRooms();  // nothing is left to send twice
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(coins(), "5100");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM dealer_hands WHERE outcome = 'returned'").front(), "1");
    EXPECT_EQ(sql("SELECT SUM(l.delta) FROM ledger l").front(), "5100");
}

INSTANTIATE_TEST_SUITE_P(Storage, RestartTest, ::testing::Values("sqlite"));

}  // namespace

// What the room server lets through its door: logins only with the web host's ticket for that
// name, names only of valid UTF-8, connections that never log in closed, anonymous ones capped
// per address, while the players who did log in are answered throughout.
#include "rooms/protocol.hpp"
#include "rooms/room_ticket.hpp"
#include "support/raw_room_peer.hpp"
#include "support/rooms_fixture.hpp"

namespace {

const std::string kKey = "door-test-key-0123456789abcdef";

class DoorTest : public RoomsFixture {
protected:
    void SetUp() override {
        auto c = test_rooms_config();
        c.world.ticketKey = kKey;
        c.world.loginMs = 300;
        c.world.anonymousPerAddress = 64;
        startServer(c);
    }
    static std::string ticket(const std::string& name, std::int64_t expiresIn = 60, const std::string& key = kKey) {
        return rooms::make_room_ticket(key, name, "0123456789abcdef", rooms::ticket_clock_now() + expiresIn);
    }
    /// Logs in with `pass`; gives the client and what it reported.
    std::pair<std::shared_ptr<rooms::RoomClient>, std::unique_ptr<ClientLog>> login(const std::string& name,
                                                                                    const std::string& pass) {
        auto c = connect();
        auto log = std::make_unique<ClientLog>(*c);
        EXPECT_TRUE(until([&] { return c->isConnected(); }));
        c->login(name, pass, "BlackJack");
        EXPECT_TRUE(until([&] { return c->pendingRequests() == 0; }));
        return {c, std::move(log)};
    }
    static bool has(const ClientLog& log, const std::string& event) {
        return std::find(log.events.begin(), log.events.end(), event) != log.events.end();
    }
};

TEST_F(DoorTest, ALoginNeedsAValidTicketForItsOwnName) {
    struct Case {
        const char* what;
        std::string name, pass;
        bool in;
    } cases[] = {
        {"no ticket", "ann", "", false},
        {"an expired ticket", "ann", ticket("ann", -1), false},
        {"another player's ticket", "ann", ticket("bob"), false},
        {"a ticket signed with another key", "ann", ticket("ann", 60, "not-the-shared-key-at-all"), false},
        {"a ticket from too far ahead", "ann", ticket("ann", 3600), false},
        {"not a ticket", "ann", "12.zz.ff", false},
        {"a name that is not UTF-8", "an\xff", ticket("an\xff"), false},
        {"an overlong encoding", "\xc0\xaf", ticket("\xc0\xaf"), false},
        {"a control character", "an\x01n", ticket("an\x01n"), false},
        {"33 characters", std::string(33, 'a'), ticket(std::string(33, 'a')), false},
        {"32 Cyrillic characters (64 bytes)", [] {
             std::string s;
             for (int i = 0; i < 32; ++i) s += "\xd0\x96";
             return s;
         }(),
         "", true},
        {"its own valid ticket", "ann", ticket("ann"), true},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.in && k.pass.empty()) k.pass = ticket(k.name);
        auto [c, log] = login(k.name, k.pass);
        EXPECT_EQ(has(*log, rooms::RoomClient::LOGIN), k.in);
        EXPECT_EQ(has(*log, rooms::RoomClient::LOGIN_ERROR + ":failed"), !k.in);
        EXPECT_TRUE(until([&] { return server->users() == (k.in ? 1u : 0u); }));
    }
}

TEST_F(DoorTest, ASecondValidLoginReplacesTheFirstAndAForgedOneChangesNothing) {
    auto [first, firstLog] = login("ann", ticket("ann"));
    ASSERT_TRUE(has(*firstLog, rooms::RoomClient::LOGIN));
    auto [forged, forgedLog] = login("ann", ticket("ann", 60, "not-the-shared-key-at-all"));
    EXPECT_FALSE(has(*forgedLog, rooms::RoomClient::LOGIN));
    runtime.advanceFrames(5);
    EXPECT_FALSE(has(*firstLog, rooms::RoomClient::CONNECTION_LOST));
    auto [second, secondLog] = login("ann", ticket("ann"));
    EXPECT_TRUE(has(*secondLog, rooms::RoomClient::LOGIN));
    EXPECT_TRUE(until([&] { return has(*firstLog, rooms::RoomClient::CONNECTION_LOST); }));
    EXPECT_EQ(server->users(), 1u);
}

TEST_F(DoorTest, ConnectionsThatOnlyPingAreClosedAndPlayersAreAnsweredThroughout) {
    const auto ping = rooms::encode_frame({{"op", rooms::proto::kPing}, {"seq", 1}});
    int closed = 0;
    for (int wave = 0; wave < 20; ++wave) {
        std::vector<std::unique_ptr<RawPeer>> flood;
        for (int i = 0; i < 1000; ++i) {
            flood.push_back(std::make_unique<RawPeer>(server->port(), 0, "127.0.0.2"));
            boost::system::error_code ec;
            boost::asio::write(flood.back()->socket, boost::asio::buffer(ping), ec);
        }
        // Meanwhile a player from another address logs in and is answered.
        if (wave % 5 == 0) {
            std::string name = "p" + std::to_string(wave);
            auto [c, log] = login(name, ticket(name));
            EXPECT_TRUE(has(*log, rooms::RoomClient::LOGIN)) << wave;
            c->joinRoom("T1");
            EXPECT_TRUE(until([&] { return c->pendingRequests() == 0; })) << wave;
            EXPECT_TRUE(has(*log, rooms::RoomClient::ROOM_JOIN + " T1")) << wave;
        }
        for (auto& p : flood) {
            p->drain();
            closed += p->closed;
        }
    }
    EXPECT_EQ(closed, 20000);
}

}  // namespace

// The room server over real sockets: login, rooms, variables, extension requests, and what it
// does with peers that do not speak its protocol.
#include <map>

#include "support/raw_room_peer.hpp"
#include "support/rooms_fixture.hpp"

namespace {

TEST_F(RoomsFixture, LoginJoinsZoneAndListsTheLobbyAndATable) {
    startServer();
    auto c = connect();
    ClientLog log(*c);
    ASSERT_TRUE(until([&] { return c->isConnected(); }));
    c->login("ann", "", "BlackJack");
    c->joinRoom("The Lobby");
    ASSERT_TRUE(until([&] { return c->pendingRequests() == 0 && log.events.size() >= 3; }));
    EXPECT_EQ(log.events, (std::vector<std::string>{"connection", "login", "roomJoin The Lobby"}));
    auto list = c->getRoomList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->name, "The Lobby");
    EXPECT_EQ(list[1]->name, "T1");
    EXPECT_EQ(list[1]->maxUsers, 5);
}

TEST_F(RoomsFixture, TheRoomListAtLoginCountsWhoSitsWhere) {
    // 21 frames of the list, more than one write carries: a middle table and the last one.
    const int tables = 20 * static_cast<int>(roomserver::RoomListFrames::kRoomsPerFrame);
    const std::string middle = "T" + std::to_string(tables / 2 + 3), last = "T" + std::to_string(tables);
    roomserver::RoomsConfig config = test_rooms_config();
    config.world.tables = tables;
    config.world.maxTables = tables;
    startServer(config);
    auto counts = [&] {
        auto c = connect();
        EXPECT_TRUE(until([&] { return c->isConnected(); }));
        c->login("counter", "", "BlackJack");
        EXPECT_TRUE(until([&] { return c->pendingRequests() == 0; }));
        std::map<std::string, int> out;
        for (const auto& r : c->getRoomList()) out[r->name] = r->userCount;
        c->logout();
        EXPECT_TRUE(until([&] { return c->pendingRequests() == 0; }));
        EXPECT_EQ(out.size(), static_cast<std::size_t>(tables + 1));
        return out;
    };
    auto ann = seated("ann", "T1");
    auto bob = seated("bob", middle);
    auto cid = seated("cid", last);
    auto dora = seated("dora", "The Lobby");
    auto before = counts();
    bob->logout();
    ASSERT_TRUE(until([&] { return bob->pendingRequests() == 0; }));
    ann->joinRoom(middle);
    ASSERT_TRUE(until([&] { return ann->pendingRequests() == 0; }));
    auto after = counts();
    struct Case {
        std::string room;
        int before, after;
    } cases[] = {{"The Lobby", 1, 1}, {"T1", 1, 0}, {"T2", 0, 0}, {middle, 1, 1}, {last, 1, 1}};
    for (const auto& k : cases) {
        EXPECT_EQ(before[k.room], k.before) << k.room;
        EXPECT_EQ(after[k.room], k.after) << k.room;
    }
}

TEST_F(RoomsFixture, LobbyMembersAreCountedButNotToldOfEachOther) {
    startServer();
    auto ann = seated("ann", "The Lobby");
    auto bob = seated("bob", "The Lobby");
    // Anything bob's entry sent ann came before the answer to a request ann makes after it.
    ann->joinRoom("The Lobby");
    ASSERT_TRUE(until([&] { return ann->pendingRequests() == 0; }));
    EXPECT_EQ(ann->getUserByName("bob"), nullptr);
    EXPECT_NE(ann->getUserByName("ann"), nullptr);  // the joiner's own entry still comes along
    bob->joinRoom("T1");
    ASSERT_TRUE(until([&] { return bob->pendingRequests() == 0; }));
    auto cid = seated("cid", "The Lobby");
    EXPECT_EQ(cid->getRoomByName("The Lobby")->userCount, 2);
    EXPECT_EQ(cid->getRoomByName("T1")->userCount, 1);
}

TEST_F(RoomsFixture, RefusedLoginsSayWhy) {
    startServer();
    struct Case {
        const char* user;
        const char* zone;
    } cases[] = {{"ann", "Poker"}, {"", "BlackJack"}, {"a name far longer than thirty-two characters", "BlackJack"}};
    for (const auto& k : cases) {
        auto c = connect();
        ClientLog log(*c);
        ASSERT_TRUE(until([&] { return c->isConnected(); }));
        c->login(k.user, "", k.zone);
        ASSERT_TRUE(until([&] { return c->pendingRequests() == 0; }));
        EXPECT_EQ(log.events.back(), "loginError:failed") << k.user << " " << k.zone;
    }
}

TEST_F(RoomsFixture, AFullTableIsRefusedAndAnotherAppears) {
    startServer();
    std::vector<std::shared_ptr<rooms::RoomClient>> five;
    for (int i = 0; i < 5; ++i) five.push_back(seated("p" + std::to_string(i)));
    auto late = connect();
    ClientLog log(*late);
    ASSERT_TRUE(until([&] { return late->isConnected(); }));
    late->login("late", "", "BlackJack");
    late->joinRoom("T1");
    ASSERT_TRUE(until([&] { return late->pendingRequests() == 0; }));
    EXPECT_EQ(log.events.back(), "roomJoinError:failed");
    ASSERT_NE(late->getRoomByName("T2"), nullptr);
    late->joinRoom("T2");
    ASSERT_TRUE(until([&] { return late->pendingRequests() == 0; }));
    EXPECT_EQ(log.events.back(), "roomJoin T2");
}

TEST_F(RoomsFixture, CreateRoomMakesATableOnlyWhenNoneIsFree) {
    roomserver::RoomsConfig config = test_rooms_config();
    config.world.tables = 0;
    startServer(config);
    auto c = connect();
    ClientLog log(*c);
    ASSERT_TRUE(until([&] { return c->isConnected(); }));
    c->login("ann", "", "BlackJack");
    c->joinRoom("The Lobby");
    ASSERT_TRUE(until([&] { return c->pendingRequests() == 0; }));
    EXPECT_EQ(c->getRoomList().size(), 1u);
    c->sendXtMessage("createRoom", {}, nullptr);
    c->sendXtMessage("createRoom", {}, nullptr);  // T1 is still free: nothing more
    ASSERT_TRUE(until([&] { return c->pendingRequests() == 0; }));
    EXPECT_EQ(log.events.back(), "roomAdd T1");
    EXPECT_EQ(c->getRoomList().size(), 2u);
}

TEST_F(RoomsFixture, UserVariablesReachEveryoneInTheRoom) {
    startServer(test_rooms_config("1:10 1:9 2:5 2:6 3:1"));
    auto ann = seated("ann");
    auto bob = seated("bob");
    auto send = [](rooms::RoomClient& c, const char* request, const char* item, int value) {
        c.sendXtMessage("register_user_request", {{"request", request}, {item, value}}, c.getRoomByName("T1"));
    };
    auto bet = [&](rooms::RoomClient& c, int amount) { send(c, "this is my bet", "my_bet", amount); };
    send(*ann, "register my name", "seat_no", 0);
    send(*bob, "register my name", "seat_no", 3);
    // Two connections: bet only once the table holds both seats, or ann's bet deals her alone.
    ASSERT_TRUE(until([&] {
        auto u = ann->getUserByName("bob");
        return u && rt::to_int(u->getVariable("user_game_details")["seat_no"]) == 3;
    }));
    bet(*ann, 100);
    bet(*bob, 200);
    ASSERT_TRUE(until([&] {
        auto u = ann->getUserByName("bob");
        return u && u->getVariable("user_cards").is_list() && !u->getVariable("user_cards").as_list().empty();
    }));
    auto bobSeenByAnn = ann->getUserByName("bob");
    EXPECT_EQ(rt::to_int(bobSeenByAnn->getVariable("user_game_details")["my_bet"]), 200);
    EXPECT_EQ(rt::to_int(bobSeenByAnn->getVariable("user_game_details")["card_weight_A"]), 11);
    EXPECT_EQ(rt::to_int(ann->getRoomByName("T1")->getVariable("delearActivity")["total_weight"]), 11);
}

TEST_F(RoomsFixture, ATunnelledClientPlaysLikeASocketOne) {
    startServer(test_rooms_config("1:10 1:9 3:7"));
    rooms::ClientConfig c = clientConfig;
    c.port = 1;  // nothing listens there: the socket fails, the tunnel takes over
    auto client = connect(c);
    ClientLog log(*client);
    ASSERT_TRUE(until([&] { return client->isConnected(); }));
    EXPECT_TRUE(client->isTunnelled());
    client->login("ann", "", "BlackJack");
    client->joinRoom("T1");
    ASSERT_TRUE(until([&] { return client->pendingRequests() == 0; }));
    client->sendXtMessage("register_user_request", {{"request", "this is my bet"}, {"my_bet", 100}},
                          client->getRoomByName("T1"));
    ASSERT_TRUE(until([&] { return !log.answers.empty(); }));
    EXPECT_EQ(log.answers.front(), "Game_cards_thrown");
    auto me = client->getUserByName("ann");
    ASSERT_TRUE(me);
    EXPECT_EQ(rt::to_int(me->getVariable("user_game_details")["card_weight_A"]), 19);
}

TEST_F(RoomsFixture, NoServerReportsAFailedConnection) {
    clientConfig.ip = "127.0.0.1";
    clientConfig.port = 1;
    clientConfig.httpPort = 1;
    clientConfig.debug = false;
    auto c = connect();
    ClientLog log(*c);
    ASSERT_TRUE(until([&] { return !log.events.empty(); }));
    EXPECT_EQ(log.events, (std::vector<std::string>{"connection:failed"}));
}

TEST_F(RoomsFixture, HostileFramesCloseTheConnectionAndTheServerServesOn) {
    startServer();
    struct Case {
        const char* name;
        rt::Bytes bytes;
    } cases[] = {
        {"oversized length", {0x7f, 0xff, 0xff, 0xff}},
        {"empty frame", {0, 0, 0, 0}},
        {"garbage body", {0, 0, 0, 3, 0xff, 0xfe, 0xfd}},
        {"not a record", rooms::encode_frame({}).size() ? rt::Bytes{0, 0, 0, 1, 0x04} : rt::Bytes{}},
        {"unknown request", rooms::encode_frame({{"op", "explode"}, {"seq", 1}})},
        {"request before login", rooms::encode_frame({{"op", "join"}, {"room", "T1"}, {"seq", 1}})},
    };
    for (auto& c : cases) {
        RawPeer peer(server->port());
        peer.send(c.bytes);
        auto frames = peer.drain();
        EXPECT_TRUE(peer.closed) << c.name;
        ASSERT_FALSE(frames.empty()) << c.name;
        EXPECT_EQ(rt::to_text(frames.front().get("ev")), "hello") << c.name;
        EXPECT_EQ(rt::to_text(frames.back().get("ev")), "error") << c.name;
    }
    auto ok = connect();
    EXPECT_TRUE(until([&] { return ok->isConnected(); }));
}

TEST_F(RoomsFixture, AnIdleConnectionIsClosed) {
    roomserver::RoomsConfig config = test_rooms_config();
    config.idleMs = 200;
    startServer(config);
    RawPeer peer(server->port());
    peer.send({0, 0});  // half a length prefix, then silence
    auto frames = peer.drain();
    EXPECT_TRUE(peer.closed);
    ASSERT_EQ(frames.size(), 1u);  // the greeting; then the server hung up
}

TEST(RoomFrames, AFrameOverTheCapIsRefusedOnBothSides) {
    rt::Record big{{"blob", std::string(rooms::kMaxFrameBytes, 'x')}};
    EXPECT_THROW(rooms::encode_frame(big), rooms::FrameError);
    rooms::FrameReader reader;
    rt::Bytes f = rooms::encode_frame({{"ev", "hello"}});
    reader.feed(f.data(), 2);
    EXPECT_FALSE(reader.next());  // half a frame waits for the rest
    reader.feed(f.data() + 2, f.size() - 2);
    EXPECT_EQ(rt::to_text(reader.next()->get("ev")), "hello");
}

}  // namespace

// The room server's transports on the network core: its connection cap, a stop that lets
// queued frames go out, and the tunnel's HTTP limits.
#include <thread>

#include "support/raw_http.hpp"
#include "support/raw_room_peer.hpp"
#include "support/rooms_fixture.hpp"

namespace {

/// Whether a new connection to `port` is still accepted.
bool accepting(int port) {
    RawConnection probe(port);
    return probe.connected();
}

TEST_F(RoomsFixture, AConnectionBeyondTheCapIsClosedAndAFreedPlaceIsTakenAgain) {
    roomserver::RoomsConfig config = test_rooms_config();
    config.maxConnections = 2;
    startServer(config);
    auto first = std::make_unique<RawPeer>(server->port());
    RawPeer second(server->port());
    for (RawPeer* p : {first.get(), &second}) {
        auto hello = p->next();
        ASSERT_TRUE(hello);
        EXPECT_EQ(rt::to_text(hello->get("ev")), "hello");
    }
    RawPeer extra(server->port());
    EXPECT_TRUE(extra.drain().empty());
    EXPECT_TRUE(extra.closed);

    first.reset();  // its place is given back once the server has seen it close
    bool greeted = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!greeted && std::chrono::steady_clock::now() < deadline) {
        RawPeer late(server->port());
        auto hello = late.next();
        greeted = hello && rt::to_text(hello->get("ev")) == "hello";
    }
    EXPECT_TRUE(greeted);
}

TEST_F(RoomsFixture, AStopSendsWhatIsQueuedBeforeClosing) {
    // A client that reads nothing while its requests are answered: the answers outgrow what the
    // kernel buffers on both sides hold (a few MiB at most), so the rest waits in the server
    // when the stop comes. The stop waits as long as sending it takes, however slow the machine.
    constexpr int kPings = 300000;
    roomserver::RoomsConfig config = test_rooms_config();
    config.maxQueuedBytes = std::size_t{64} << 20;
    config.stopGraceMs = 120000;
    startServer(config);
    RawPeer peer(server->port(), 4096);
    rt::Bytes requests = rooms::encode_frame({{"op", "login"}, {"zone", "BlackJack"}, {"user", "ann"}, {"seq", 1}});
    for (int i = 0; i < kPings; ++i) {
        rt::Bytes ping = rooms::encode_frame({{"op", "ping"}, {"seq", 2 + i}});
        requests.insert(requests.end(), ping.begin(), ping.end());
    }
    rt::Bytes join = rooms::encode_frame({{"op", "join"}, {"room", "T1"}, {"seq", 2 + kPings}});
    requests.insert(requests.end(), join.begin(), join.end());
    peer.send(requests);
    // Requests of one connection are handled in order: once ann sits at T1, every one was.
    bool seated = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!seated && std::chrono::steady_clock::now() < deadline) {
        auto watcher = connect();
        ASSERT_TRUE(until([&] { return watcher->isConnected(); }));
        watcher->login("watcher", "", "BlackJack");
        ASSERT_TRUE(until([&] { return watcher->pendingRequests() == 0; }));
        auto t1 = watcher->getRoomByName("T1");
        seated = t1 && t1->userCount == 1;
        watcher->logout();
        ASSERT_TRUE(until([&] { return watcher->pendingRequests() == 0; }));
    }
    ASSERT_TRUE(seated);

    const int port = server->port();
    std::thread stopper([&] { server->stop(); });
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (accepting(port) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int acks = 0;
    bool inOrder = true;
    std::optional<rt::Record> last;
    while (auto m = peer.next()) {
        if (rt::to_text(m->get("ev")) == "ack") inOrder = inOrder && rt::to_int(m->get("seq")) == ++acks;
        last = std::move(m);
    }
    stopper.join();

    EXPECT_TRUE(peer.closed);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(acks, 2 + kPings);
    ASSERT_TRUE(last);
    EXPECT_EQ(rt::to_text(last->get("ev")), "ack");
}

TEST_F(RoomsFixture, ATunnelRequestOverTheLimitsIsRefusedAndTheSessionLivesOn) {
    startServer();
    auto post = [&](const std::string& request) {
        RawConnection c(server->httpPort());
        EXPECT_TRUE(c.send(request));
        return c.readResponse();
    };
    std::string opened = post("POST /tunnel/open HTTP/1.1\r\nHost: t\r\nContent-Length: 0\r\n\r\n");
    ASSERT_TRUE(opened.starts_with("HTTP/1.1 200")) << opened;
    const std::string token = opened.substr(opened.find("\r\n\r\n") + 4);
    ASSERT_EQ(token.size(), 32u);
    const std::string target = "POST /tunnel/" + token + " HTTP/1.1\r\nHost: t\r\n";

    struct Case {
        const char* name;
        std::string request;
        const char* status;
    } cases[] = {
        {"body over the limit", target + "Content-Length: " + std::to_string(4 * rooms::kMaxFrameBytes + 1) + "\r\n\r\n",
         "HTTP/1.1 413"},
        {"header over the limit", target + "X-Pad: " + std::string(9000, 'x') + "\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 431"},
    };
    for (const auto& k : cases) EXPECT_TRUE(post(k.request).starts_with(k.status)) << k.name;

    // The session still answers, with the greeting queued for it at the open.
    std::string polled = post(target + "Content-Length: 0\r\n\r\n");
    ASSERT_TRUE(polled.starts_with("HTTP/1.1 200")) << polled;
    std::string body = polled.substr(polled.find("\r\n\r\n") + 4);
    rooms::FrameReader reader;
    reader.feed(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
    auto hello = reader.next();
    ASSERT_TRUE(hello);
    EXPECT_EQ(rt::to_text(hello->get("ev")), "hello");
}

TEST_F(RoomsFixture, TunnelOpensBeyondTheAddressLimitKeepNoSession) {
    roomserver::RoomsConfig config = test_rooms_config();
    config.world.anonymousPerAddress = 3;
    startServer(config);
    auto post = [&](const std::string& target, const std::string& body = "") {
        RawConnection c(server->httpPort());
        EXPECT_TRUE(c.send("POST " + target + " HTTP/1.1\r\nHost: t\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\n\r\n" + body));
        return c.readResponse();
    };
    auto open = [&] { return post("/tunnel/open"); };
    std::vector<std::string> tokens;
    for (int i = 0; i < 3; ++i) {
        std::string opened = open();
        ASSERT_TRUE(opened.starts_with("HTTP/1.1 200")) << opened;
        tokens.push_back(opened.substr(opened.find("\r\n\r\n") + 4));
    }
    // Refused at once, with no token: nothing of them stays to fill the table.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(open().starts_with("HTTP/1.1 429")) << i;
    // A place freed (a session ended by a frame over the cap) is one place again, no more.
    EXPECT_TRUE(post("/tunnel/" + tokens[0], std::string("\x7f\xff\xff\xff", 4)).starts_with("HTTP/1.1 400"));
    EXPECT_TRUE(open().starts_with("HTTP/1.1 200"));
    EXPECT_TRUE(open().starts_with("HTTP/1.1 429"));
}

}  // namespace

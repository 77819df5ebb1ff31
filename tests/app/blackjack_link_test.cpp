// The blackjack visit when the room server is not there, or goes away at the table: the
// player is back in the lobby with a word, and nothing of the visit is left up.
#include <gtest/gtest.h>

#include <utility>  // before Asio: its coroutine header uses std::exchange

#include <boost/asio.hpp>
#include <fstream>
#include <thread>

#include "rooms/client/client_config.hpp"
#include "rooms/frame.hpp"
#include "rooms/protocol.hpp"
#include "runtime/list_control.hpp"
#include "runtime/text_field.hpp"
#include "startGame.hpp"
#include "support/app_fixture.hpp"
#include "support/rooms_fixture.hpp"
#include "support/web_fixture.hpp"

namespace fs = std::filesystem;

namespace {

/// A room server that says hello and then answers a login and a lobby join as told: not at
/// all, or with a refusal.
class ScriptedRoomServer {
public:
    enum class Answer { Silent, Ok, Refuse };
    ScriptedRoomServer(Answer login, Answer join) : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
        thread_ = std::thread([this, login, join] {
            boost::system::error_code ec;
            acceptor_.accept(socket_, ec);
            if (ec) return;
            send({{"ev", rooms::proto::kHello}});
            rooms::FrameReader reader;
            std::array<std::uint8_t, 4096> buf{};
            for (;;) {
                std::size_t n = socket_.read_some(boost::asio::buffer(buf), ec);
                if (ec) return;
                reader.feed(buf.data(), n);
                while (auto m = reader.next()) {
                    const std::string op = rt::to_text(m->get("op"));
                    Answer a = op == rooms::proto::kLogin ? login : op == rooms::proto::kJoin ? join : Answer::Ok;
                    if (a == Answer::Silent) continue;
                    if (op == rooms::proto::kLogin)
                        send(a == Answer::Ok ? rt::Record{{"ev", rooms::proto::kLoginOk}, {"user", m->get("user")}}
                                             : rt::Record{{"ev", rooms::proto::kLoginFailed}, {"error", "no"}});
                    if (op == rooms::proto::kJoin)
                        send({{"ev", rooms::proto::kJoinFailed}, {"room", m->get("room")}, {"error", "closed"}});
                    send({{"ev", rooms::proto::kAck}, {"seq", m->get("seq")}});
                }
            }
        });
    }
    ~ScriptedRoomServer() {
        boost::system::error_code ec;
        acceptor_.close(ec);
        socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
        socket_.close(ec);
        thread_.join();
    }
    int port() const { return acceptor_.local_endpoint().port(); }

private:
    void send(const rt::Record& r) {
        boost::system::error_code ec;
        boost::asio::write(socket_, boost::asio::buffer(rooms::encode_frame(r)), ec);
    }
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::ip::tcp::socket socket_{io_};
    std::thread thread_;
};

class BlackjackLinkTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        web::WebConfig c = test_web_config(dir.path());
        c.assetsDir = ORVANTA_ASSETS_DIR;  // the built packages
        web = start_web_host(c);
    }
    void TearDown() override {
        AppFixture::TearDown();
        rooms.reset();
        web.reset();
    }
    /// The lobby, with config.xml pointing at `port` (socket) and `httpPort` (tunnel).
    void toLobby(int port, int httpPort) {
        rooms::ClientConfig rc;
        rc.port = port;
        rc.httpPort = httpPort > 0 ? httpPort : 1;
        rc.httpTunnel = httpPort > 0;
        rc.debug = false;
        fs::path file = dir.path() / "config.xml";
        std::ofstream(file) << rooms::client_config_xml(rc);
        runtime->settings().set("room_config", file.string());
        runtime->settings().set("web_host", web->baseUrl());
        start();
        runtime->advanceFrames(1);
        Globe::self().userName = "ann";
        Globe::self().user_coins = 5000;
        startGame::init();
    }
    std::string text(const std::string& path) {
        auto* t = dynamic_cast<rt::TextField*>(find(path));
        return t ? t->text : "<none>";
    }
    void expectBackInLobby(const std::string& message) {
        EXPECT_FALSE(find("block_mc")->visible);
        EXPECT_EQ(root().getChildByName("holder_mc")->numChildren(), 0u);
        EXPECT_EQ(Globe::self().table_obj, nullptr);
        EXPECT_EQ(Globe::self().Global_Link, nullptr);
        EXPECT_EQ(text("msg_txt"), message);
    }

    std::unique_ptr<web::WebServer> web;
    std::unique_ptr<roomserver::RoomsServer> rooms;
};

TEST_F(BlackjackLinkTest, ARoomServerThatIsDownBringsThePlayerBack) {
    toLobby(1, 1);  // nothing listens on either port
    tap("hitter_mc.blackjack_mc");
    runtime->advanceFrames(10);
    expectBackInLobby("Blackjack is not available (the room server cannot be reached). Try again later.");
}

TEST_F(BlackjackLinkTest, EveryLaunchStepHasATimeLimitAndARefusedLobbyEndsTheLaunch) {
    using A = ScriptedRoomServer::Answer;
    const struct {
        A login, join;
        const char* reason;
    } cases[] = {
        {A::Silent, A::Ok, "no answer to the zone login in 2 s"},
        {A::Ok, A::Silent, "no answer to the lobby join in 2 s"},
        {A::Ok, A::Refuse, "the room server refused the lobby"},
    };
    for (const auto& c : cases) {
        ScriptedRoomServer peer(c.login, c.join);
        runtime->settings().set("launch_step_seconds", "2");
        toLobby(peer.port(), -1);
        tap("hitter_mc.blackjack_mc");
        runtime->advance(1000);
        if (c.join != A::Refuse) EXPECT_TRUE(find("block_mc")->visible) << c.reason;  // still within the limit
        runtime->advance(1500);
        expectBackInLobby(std::string("Blackjack is not available (") + c.reason + "). Try again later.");
        TearDown();
        SetUp();
    }
}

TEST_F(BlackjackLinkTest, AConnectionLostAtTheTableBringsThePlayerBack) {
    rooms = std::make_unique<roomserver::RoomsServer>(test_rooms_config("1:10 2:9 3:7"));
    ASSERT_FALSE(rooms->start());
    toLobby(rooms->port(), -1);
    tap("hitter_mc.blackjack_mc");
    for (int i = 0; i < 60 && !Globe::self().table_obj; ++i) runtime->advanceFrames(1);
    ASSERT_NE(Globe::self().table_obj, nullptr);
    runtime->advanceFrames(20);
    auto* list = dynamic_cast<rt::ListControl*>(find("selectionList_mc.roomList"));
    ASSERT_TRUE(list && !list->items().empty());
    list->tapAt({10, 10});
    runtime->advanceFrames(5);
    tap("seat_2");
    tap("chair_2.max_mc");
    runtime->advanceFrames(5);
    ASSERT_EQ(text("chair_2.value_txt"), "19");  // dealt, mid-hand
    rooms.reset();  // the room server goes away, connections and all
    for (int i = 0; i < 30 && Globe::self().table_obj; ++i) runtime->advanceFrames(1);
    // The player hears what became of the stake: a stopped table voids the hand it was in.
    expectBackInLobby("The table was lost mid-hand. A hand it could not finish is void: its 100 staked comes back to you.");
}

}  // namespace

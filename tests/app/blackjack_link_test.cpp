// The blackjack visit when the room server is not there, or goes away at the table: the
// player is back in the lobby with a word, and nothing of the visit is left up.
#include <gtest/gtest.h>

#include <fstream>

#include "rooms/client/client_config.hpp"
#include "runtime/list_control.hpp"
#include "runtime/text_field.hpp"
#include "startGame.hpp"
#include "support/app_fixture.hpp"
#include "support/rooms_fixture.hpp"
#include "support/web_fixture.hpp"

namespace fs = std::filesystem;

namespace {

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
    expectBackInLobby("The blackjack table lost its connection. Please try again later.");
}

}  // namespace

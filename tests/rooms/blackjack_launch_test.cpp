#include <gtest/gtest.h>

#include <fstream>

#include "common/RoomLink.hpp"
#include "common/status_line.hpp"
#include "runtime/list_control.hpp"
#include "startGame.hpp"
#include "support/app_fixture.hpp"
#include "support/rooms_fixture.hpp"
#include "support/web_fixture.hpp"

namespace fs = std::filesystem;

namespace {

/// The lobby with a real web host (holding the built blackjack package) and a real room server.
class BlackjackLaunchTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        web::WebConfig wc = test_web_config(dir.path());
        fs::create_directories(wc.assetsDir / "android/blackjack");
        fs::copy_file(fs::path(ORVANTA_ASSETS_DIR) / "android/blackjack/table1", wc.assetsDir / "android/blackjack/table1");
        webHost = start_web_host(wc);
        rooms = std::make_unique<roomserver::RoomsServer>(test_rooms_config());
        ASSERT_FALSE(rooms->start());
        fs::path config = dir.path() / "config.xml";
        std::ofstream(config) << "<RoomClient><ip>127.0.0.1</ip><port>" << rooms->port()
                              << "</port><zone>BlackJack</zone><debug>false</debug><httpPort>" << rooms->httpPort()
                              << "</httpPort></RoomClient>";
        runtime->settings().set("room_config", config.string());
        runtime->settings().set("web_host", webHost->baseUrl());
        start();
        runtime->advanceFrames(1);
        Globe::self().userName = "ann";
        startGame::init();
    }
    void TearDown() override {
        AppFixture::TearDown();
        rooms.reset();
        webHost.reset();
    }
    bool until(const std::function<bool()>& done) {
        for (int i = 0; i < 150 && !done(); ++i) runtime->advanceFrames(1);
        return done();
    }

    std::unique_ptr<web::WebServer> webHost;
    std::unique_ptr<roomserver::RoomsServer> rooms;
};

TEST_F(BlackjackLaunchTest, ConnectsLogsInDownloadsPlacesTheTableAndOffersTheRooms) {
    tap("hitter_mc.blackjack_mc");
    EXPECT_TRUE(find("block_mc")->visible);
    ASSERT_NE(Globe::self().Global_Link, nullptr);
    ASSERT_TRUE(until([] { return Globe::self().table_obj != nullptr; })) << status_text();
    rt::Element* table = Globe::self().table_obj;
    EXPECT_EQ(table->name, "table_mc");
    EXPECT_EQ(table->parent(), root().getChildByName("holder_mc"));
    EXPECT_FALSE(find("block_mc")->visible);
    EXPECT_EQ(status_text(), "Load Art Assets Completed...");
    for (const char* part : {"seat_0", "chair_4.surrender_mc", "Bet_Amount.Bet_coin", "win_mc.FB_Share",
                             "insurance_mc.cancel_btn", "topHud_mc.loader_mc", "blocker_mc", "banker_mc"})
        EXPECT_NE(table->findPath(part), nullptr) << part;
    EXPECT_TRUE(runtime->art().has("close_card"));
    auto* list = dynamic_cast<rt::ListControl*>(find("selectionList_mc.roomList"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(until([&] { return !list->items().empty(); }));
    runtime->advance(600);
    EXPECT_DOUBLE_EQ(find("selectionList_mc")->x, 250);
    EXPECT_DOUBLE_EQ(find("selectionList_mc")->y, 200);
    // Choosing a row joins exactly the room it names.
    std::string wanted;
    int row = -1;
    for (std::size_t i = 0; i < list->items().size(); ++i) {
        std::string name = rt::to_text(list->items()[i].get("roomName"));
        if (name != RoomLink::lobbyRoom) {
            wanted = name;
            row = static_cast<int>(i);
        }
    }
    ASSERT_GE(row, 0);
    list->tapAt({10, list->rowHeight * (row - list->scrollRow) + 5});
    ASSERT_TRUE(until([&] {
        auto& link = Globe::self().Global_Link;
        return link && link->link_Room && link->link_Room->name == wanted;
    }));
}

TEST_F(BlackjackLaunchTest, LeavingLogsTheLinkOutAndEmptiesTheHolder) {
    tap("hitter_mc.blackjack_mc");
    ASSERT_TRUE(until([] { return Globe::self().table_obj != nullptr; }));
    Globe::self().custom_dispatcher.getData(rt::Record{{"message", "Close Blackjack"}});
    EXPECT_EQ(Globe::self().Global_Link, nullptr);
    EXPECT_EQ(Globe::self().table_obj, nullptr);
    EXPECT_EQ(root().getChildByName("holder_mc")->numChildren(), 0u);
}

}  // namespace

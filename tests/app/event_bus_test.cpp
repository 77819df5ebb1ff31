#include <gtest/gtest.h>

#include "common/Globe.hpp"

namespace {

// A bus listener that records the `message` of everything it hears.
struct Listener {
    std::string name;
    std::vector<std::string>* heard;
    std::function<void(const rt::Record&)> react;
    void on(DataEvent& e) {
        heard->push_back(name + ":" + rt::to_text(e.customData.get("message")));
        if (react) react(e.customData);
    }
};

class EventBusTest : public ::testing::Test {
protected:
    void SetUp() override { Globe::renewForTests(); }
    DataDispatcher& bus() { return Globe::self().custom_dispatcher; }
    std::vector<std::string> heard;
};

TEST_F(EventBusTest, EveryHandlerHearsEveryMessageInAttachOrderBeforeGetDataReturns) {
    Listener lobby{"lobby", &heard, {}}, game{"game", &heard, {}};
    bus().addEventListener(DataEvent::DATA_RECEIVED, &lobby, &Listener::on);
    bus().addEventListener(DataEvent::DATA_RECEIVED, &game, &Listener::on);
    bus().addEventListener(DataEvent::DATA_RECEIVED, &lobby, &Listener::on);  // twice: still once
    bus().getData(rt::Record{{"message", "Close Solitare"}});
    EXPECT_EQ(heard, (std::vector<std::string>{"lobby:Close Solitare", "game:Close Solitare"}));
    ASSERT_TRUE(bus().dataEvent());
    EXPECT_EQ(bus().dataEvent()->customData.get("message"), rt::Value("Close Solitare"));
}

TEST_F(EventBusTest, AMessagePostedWhileHandlingIsDeliveredBeforeTheLaterHandlers) {
    Listener first{"first", &heard, {}}, second{"second", &heard, {}};
    first.react = [&](const rt::Record& r) {
        if (message_is(r.get("message"), "Close Solitare")) bus().getData(rt::Record{{"message", "coin balance"}});
    };
    bus().addEventListener(DataEvent::DATA_RECEIVED, &first, &Listener::on);
    bus().addEventListener(DataEvent::DATA_RECEIVED, &second, &Listener::on);
    bus().getData(rt::Record{{"message", "Close Solitare"}});
    EXPECT_EQ(heard, (std::vector<std::string>{"first:Close Solitare", "first:coin balance", "second:coin balance",
                                               "second:Close Solitare"}));
}

TEST_F(EventBusTest, ExtraFieldsTravelAndARecordWithoutMessageIsStillDelivered) {
    rt::Record got;
    Listener relay{"relay", &heard, {}};
    relay.react = [&](const rt::Record& r) { got = r; };
    bus().addEventListener(DataEvent::DATA_RECEIVED, &relay, &Listener::on);
    bus().getData(rt::Record{{"message", "link_response"}, {"cmd", "deal"}});
    EXPECT_EQ(got.get("cmd"), rt::Value("deal"));
    bus().getData(rt::Record{{"cmd", "x"}});
    EXPECT_EQ(heard.back(), "relay:undefined");
}

}  // namespace

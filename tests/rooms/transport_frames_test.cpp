// What the room client's transports (socket and tunnel alike) make of the bytes a server sends:
// whole messages in order, a bad frame ending the connection after what came before it, and
// nothing more once a message's handler has closed the connection.

#include <gtest/gtest.h>

#include "rooms/client/transport.hpp"
#include "rooms/frame.hpp"

namespace {

rt::Bytes frames(std::initializer_list<rt::Bytes> parts) {
    rt::Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

rt::Bytes ev(const char* name) {
    return rooms::encode_frame({{"ev", name}});
}

TEST(TransportFrames, WholeMessagesArriveInOrderUpToABadFrameOrAHandlerThatCloses) {
    const rt::Bytes empty{0, 0, 0, 0}, garbage{0, 0, 0, 3, 0xff, 0xfe, 0xfd}, oversized{0x7f, 0xff, 0xff, 0xff};
    struct Case {
        const char* name;
        rt::Bytes bytes;
        const char* closeAfter;  // the message whose handler closes the connection
        std::vector<std::string> heard;
        bool bad;
    } cases[] = {
        {"two whole frames", frames({ev("hello"), ev("joined")}), nullptr, {"hello", "joined"}, false},
        {"a frame and half of the next", frames({ev("hello"), {0, 0}}), nullptr, {"hello"}, false},
        {"an empty frame after a good one", frames({ev("hello"), empty, ev("joined")}), nullptr, {"hello"}, true},
        {"garbage first", frames({garbage, ev("hello")}), nullptr, {}, true},
        {"an oversized length", oversized, nullptr, {}, true},
        {"a handler closes on the first", frames({ev("hello"), ev("joined"), garbage}), "hello", {"hello"}, false},
    };
    for (const Case& c : cases) {
        rooms::FrameReader reader;
        bool done = false;
        std::vector<std::string> heard;
        rooms::TransportSink sink;
        sink.message = [&](rt::Record m) {
            heard.push_back(rt::to_text(m.get("ev")));
            if (c.closeAfter && heard.back() == c.closeAfter) done = true;
        };
        auto bad = rooms::deliver_frames(reader, c.bytes.data(), c.bytes.size(), sink, done);
        EXPECT_EQ(heard, c.heard) << c.name;
        EXPECT_EQ(bad.has_value(), c.bad) << c.name;
        if (bad) EXPECT_NE(bad->find("the room server sent a bad frame"), std::string::npos) << c.name << ": " << *bad;
    }
}

TEST(TransportFrames, AFrameSplitOverTwoReadsIsDeliveredOnceWhole) {
    rooms::FrameReader reader;
    bool done = false;
    std::vector<std::string> heard;
    rooms::TransportSink sink;
    sink.message = [&](rt::Record m) { heard.push_back(rt::to_text(m.get("ev"))); };
    rt::Bytes f = ev("hello");
    EXPECT_FALSE(rooms::deliver_frames(reader, f.data(), 3, sink, done));
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(rooms::deliver_frames(reader, f.data() + 3, f.size() - 3, sink, done));
    EXPECT_EQ(heard, std::vector<std::string>{"hello"});
}

}  // namespace

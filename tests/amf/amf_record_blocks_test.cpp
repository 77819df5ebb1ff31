#include <gtest/gtest.h>

#include <thread>

#include "amf/remoting.hpp"

namespace {

using rt::Value;

// Decoded records come from blocks their threads keep once freed. Records often die on
// another thread than the one that read them, or after it has ended: each such block must go
// on serving correct, independent records wherever it ends up.
Value rows(int n, const std::string& tag) {
    rt::List list;
    for (int i = 0; i < n; ++i) {
        rt::Record row{{"userName", tag + std::to_string(i)}, {"level", i}};
        row.class_name = "LeaderRow";
        list.push_back(row);
    }
    return Value(list);
}

TEST(RecordBlocks, RecordsFreedOnOtherThreadsOrAfterTheirThreadEndsStayCorrect) {
    const Value first = rows(300, "a"), second = rows(300, "b");
    for (auto encode : {amf::encode_amf3, amf::encode_amf0}) {
        auto decode = encode == amf::encode_amf3 ? amf::decode_amf3 : amf::decode_amf0;
        const rt::Bytes firstWire = encode(first), secondWire = encode(second);

        // Read on a thread that then ends, while its records live on; drop them here.
        Value fromEnded;
        std::thread([&] {
            Value dropped = decode(firstWire);  // freed on this thread, its blocks kept by it
            fromEnded = decode(secondWire);
        }).join();
        EXPECT_EQ(fromEnded, second);

        // Read here, dropped on another thread, which then reads with the blocks it kept.
        Value here = decode(firstWire);
        Value readThere;
        std::thread([&] {
            Value moved = std::move(here);
            moved = Value();
            readThere = decode(secondWire);
        }).join();
        EXPECT_EQ(readThere, second);
        fromEnded = Value();
        readThere = Value();

        // Blocks kept here serve records that do not share anything with the ones freed.
        Value a = decode(firstWire), b = decode(secondWire);
        a.as_list().front().as_record().set("userName", "changed");
        EXPECT_EQ(b, second);
        EXPECT_EQ(a.as_list().back(), first.as_list().back());
    }
}

}  // namespace

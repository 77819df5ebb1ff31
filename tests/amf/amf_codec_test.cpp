#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "amf/remoting.hpp"

namespace {

using rt::Bytes;
using rt::Value;

Bytes hex(const std::string& s) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < s.size();) {
        if (s[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

struct Vector {
    const char* what;
    Value value;
    const char* bytes;
};

TEST(Amf3, HandCheckedVectors) {
    rt::Record obj{{"a", 1}};
    const Vector vectors[] = {
        {"largest 29-bit int", Value(268435455), "04 BF FF FF FF"},
        {"smallest 29-bit int", Value(-268435456), "04 C0 80 80 00"},
        {"minus one", Value(-1), "04 FF FF FF FF"},
        {"int outside 29 bits goes as a double", Value(268435456), "05 41 B0 00 00 00 00 00 00"},
        {"two-byte u29", Value(200), "04 81 48"},
        {"double", Value(0.5), "05 3F E0 00 00 00 00 00 00"},
        {"empty string", Value(""), "06 01"},
        {"string", Value("hello"), "06 0B 68 65 6C 6C 6F"},
        {"repeated string is a reference", Value(rt::List{"a", "a"}), "09 05 01 06 03 61 06 00"},
        {"anonymous object", Value(obj), "0A 0B 01 03 61 04 01 01"},
        {"second anonymous object reuses traits", Value(rt::List{obj, obj}),
         "09 05 01 0A 0B 01 03 61 04 01 01 0A 01 00 04 01 01"},
        {"undefined, null, flags", Value(rt::List{Value(), Value(rt::Null{}), false, true}), "09 09 01 00 01 02 03"},
        {"date", Value(rt::Date{1000}), "08 01 40 8F 40 00 00 00 00 00"},
        {"byte array", Value(Bytes{1, 2, 3}), "0C 07 01 02 03"},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(amf::encode_amf3(v.value), hex(v.bytes)) << v.what;
        EXPECT_EQ(amf::decode_amf3(hex(v.bytes)), v.value) << v.what;
    }
}

TEST(Amf3, TypedObjectKeepsClassAndSealedMembers) {
    rt::Record r{{"name", "ann"}, {"coins", 1200}};
    r.class_name = "vo.Player";
    Value back = amf::decode_amf3(amf::encode_amf3(Value(r)));
    ASSERT_TRUE(back.is_record());
    EXPECT_EQ(back.as_record().class_name, "vo.Player");
    EXPECT_EQ(back.as_record(), r);
    // Sealed traits: (2 << 4) | 0x03 = 0x23, then the class name.
    EXPECT_EQ(amf::encode_amf3(Value(r))[1], 0x23);
}

TEST(Amf3, DecodesWhatOtherWritersSend) {
    struct Case {
        const char* what;
        const char* bytes;
        Value want;
    } cases[] = {
        {"object reference", "09 05 01 0A 0B 01 03 61 04 01 01 0A 02",
         Value(rt::List{rt::Record{{"a", 1}}, rt::Record{{"a", 1}}})},
        {"mixed array reads as a record", "09 03 03 6B 06 03 76 01 04 07", Value(rt::Record{{"k", "v"}, {"0", 7}})},
        {"sealed and dynamic members", "0A 1B 03 54 03 78 04 01 03 79 04 02 01",
         [] {
             rt::Record r{{"x", 1}, {"y", 2}};
             r.class_name = "T";
             return Value(r);
         }()},
        {"int vector", "0D 05 00 00 00 00 01 FF FF FF FF", Value(rt::List{1, -1})},
        {"array collection wrapper",
         "0A 07 43 66 6C 65 78 2E 6D 65 73 73 61 67 69 6E 67 2E 69 6F 2E 41 72 72 61 79 43 6F 6C 6C 65 63 74 69 6F 6E "
         "09 03 01 04 05",
         Value(rt::List{5})},
        {"xml as text", "0B 07 3C 61 2F", Value("<a/")},
    };
    for (const auto& c : cases) {
        Value got;
        ASSERT_NO_THROW(got = amf::decode_amf3(hex(c.bytes))) << c.what;
        EXPECT_EQ(got, c.want) << c.what << ": " << rt::to_text(got);
    }
}

TEST(Amf3, RoundTripsEveryKind) {
    rt::Record inner{{"t", "x"}, {"n", 2.25}};
    rt::Record r{{"userName", "ann"},
                 {"coins", 1200},
                 {"big", 3e9},
                 {"neg", -5},
                 {"ok", true},
                 {"none", Value(rt::Null{})},
                 {"list", rt::List{1, "two", inner, rt::List{}}},
                 {"nested", inner},
                 {"when", rt::Date{1.7e12}},
                 {"blob", Bytes{0, 255}},
                 {"unicode", "Grüße ♠"}};
    EXPECT_EQ(amf::decode_amf3(amf::encode_amf3(Value(r))), Value(r));
}

TEST(Amf0, HandCheckedVectors) {
    const Vector vectors[] = {
        {"number", Value(1.0), "00 3F F0 00 00 00 00 00 00"},
        {"int goes as a double", Value(2), "00 40 00 00 00 00 00 00 00"},
        {"boolean", Value(true), "01 01"},
        {"string", Value("ab"), "02 00 02 61 62"},
        {"null", Value(rt::Null{}), "05"},
        {"undefined", Value(), "06"},
        {"object", Value(rt::Record{{"a", true}}), "03 00 01 61 01 01 00 00 09"},
        {"strict array", Value(rt::List{"a"}), "0A 00 00 00 01 02 00 01 61"},
        {"date", Value(rt::Date{0}), "0B 00 00 00 00 00 00 00 00 00 00"},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(amf::encode_amf0(v.value), hex(v.bytes)) << v.what;
        EXPECT_EQ(amf::decode_amf0(hex(v.bytes)), v.value) << v.what;
    }
}

TEST(Amf0, ReadsEcmaArraysReferencesTypedObjectsAndTheAmf3Switch) {
    struct Case {
        const char* what;
        const char* bytes;
        Value want;
    } cases[] = {
        {"ecma array", "08 00 00 00 09 00 01 6B 02 00 01 76 00 00 09", Value(rt::Record{{"k", "v"}})},
        {"reference", "0A 00 00 00 02 03 00 01 61 01 00 00 00 09 07 00 01",
         Value(rt::List{rt::Record{{"a", false}}, rt::Record{{"a", false}}})},
        {"typed object", "10 00 01 54 00 01 78 00 3F F0 00 00 00 00 00 00 00 00 09",
         [] {
             rt::Record r{{"x", 1.0}};
             r.class_name = "T";
             return Value(r);
         }()},
        {"switch to amf3", "11 04 05", Value(5)},
        {"long string", "0C 00 00 00 02 68 69", Value("hi")},
    };
    for (const auto& c : cases) {
        Value got;
        ASSERT_NO_THROW(got = amf::decode_amf0(hex(c.bytes))) << c.what;
        EXPECT_EQ(got, c.want) << c.what << ": " << rt::to_text(got);
    }
}

TEST(Amf0, LongStringsCountUtf8Bytes) {
    std::string s(70000, 'x');
    s += "é";
    Bytes b = amf::encode_amf0(Value(s));
    EXPECT_EQ(b[0], 0x0C);
    EXPECT_EQ(amf::decode_amf0(b), Value(s));
    Bytes shortOne = amf::encode_amf0(Value("é"));
    EXPECT_EQ(shortOne, hex("02 00 02 C3 A9"));
}

TEST(Remoting, CallPacketAsTheAppSendsIt) {
    amf::Packet p;
    p.messages.push_back(
        {"palvena/palvena_levelup/levelUp", "/1", Value(rt::List{rt::Record{{"userName", "a"}, {"xp", 30}}})});
    Bytes b = amf::encode_packet(p, amf::ObjectEncoding::Amf3);
    Bytes want =
        hex("00 03 00 00 00 01"
            "00 1F 70 61 6C 76 65 6E 61 2F 70 61 6C 76 65 6E 61 5F 6C 65 76 65 6C 75 70 2F 6C 65 76 65 6C 55 70"
            "00 02 2F 31 00 00 00 1B"
            "0A 00 00 00 01 11 0A 0B 01 11 75 73 65 72 4E 61 6D 65 06 03 61 05 78 70 04 1E 01");
    EXPECT_EQ(b, want);
    amf::Packet back = amf::decode_packet(b);
    ASSERT_EQ(back.messages.size(), 1u);
    EXPECT_EQ(back.version, 3);
    EXPECT_EQ(back.messages[0].target, "palvena/palvena_levelup/levelUp");
    EXPECT_EQ(back.messages[0].response, "/1");
    EXPECT_EQ(back.messages[0].body, p.messages[0].body);
}

TEST(Remoting, HeadersUnknownLengthsAndPlainAmf0Replies) {
    amf::Packet p;
    p.version = 0;
    p.headers.push_back({"Credentials", true, Value(rt::Record{{"userid", "u"}})});
    p.messages.push_back({"/1/onResult", "null", Value(rt::Record{{"message", 1.0}})});
    p.messages.push_back({"/2/onStatus", "null", Value(rt::Record{{"faultCode", "x"}})});
    Bytes b = amf::encode_packet(p, amf::ObjectEncoding::Amf0);
    amf::Packet back = amf::decode_packet(b);
    ASSERT_EQ(back.headers.size(), 1u);
    EXPECT_TRUE(back.headers[0].mustUnderstand);
    EXPECT_EQ(back.headers[0].value, p.headers[0].value);
    ASSERT_EQ(back.messages.size(), 2u);
    EXPECT_EQ(back.messages[1].target, "/2/onStatus");

    // A body of unknown length (0xFFFFFFFF) is read from the stream.
    Bytes unknown = hex("00 00 00 00 00 01 00 01 61 00 01 62 FF FF FF FF 02 00 01 7A");
    amf::Packet u = amf::decode_packet(unknown);
    ASSERT_EQ(u.messages.size(), 1u);
    EXPECT_EQ(u.messages[0].body, Value("z"));
}

Value decode(bool amf3, const Bytes& b) {
    return amf3 ? amf::decode_amf3(b) : amf::decode_amf0(b);
}

/// Bytes a decoder must refuse, in hex, with what they try.
struct Refused {
    const char* what;
    bool amf3;
    std::string bytes;
};

TEST(Decoder, HostileInputIsRefusedCleanly) {
    const Refused cases[] = {
        {"truncated double", true, "05 3F F0"},
        {"string longer than the input", true, "06 FF FF FF 7F 61"},
        {"array count beyond the input", true, "09 FF FF FF 7F 01"},
        {"string reference out of range", true, "06 08"},
        {"object reference out of range", true, "0A 10"},
        {"traits reference out of range", true, "0A 05"},
        {"self reference", true, "09 03 01 09 00"},
        {"unknown externalizable", true, "0A 07 03 58 00"},
        {"unknown marker", true, "20"},
        {"vector longer than the input", true, "0F FF FF FF 7F 00"},
        {"dictionary beyond the input", true, "11 FF FF FF 7F 00"},
        {"amf0 reserved marker", false, "04"},
        {"amf0 object without its end", false, "03 00 01 61 05 00 00 07"},
        {"amf0 strict array count beyond input", false, "0A FF FF FF FF"},
        {"amf0 reference out of range", false, "07 00 05"},
        {"amf0 forward reference to itself", false, "0A 00 00 00 01 07 00 00"},
        {"trailing bytes", true, "01 01"},
    };
    for (const auto& c : cases) EXPECT_THROW(decode(c.amf3, hex(c.bytes)), amf::DecodeError) << c.what;
}

TEST(Decoder, AReferenceReachesOnlyWhatItsOwnValueRead) {
    // The reference tables keep their room from one value to the next on a thread, never their
    // entries: neither a value read in full nor one refused half way lends the next its objects.
    Value earlier(rt::List{rt::Record{{"a", "text"}}, rt::Record{{"b", "more"}}, "loose"});
    auto cutShort = [](Bytes b) {
        b.resize(b.size() - 2);
        return b;
    };
    const Refused cases[] = {
        {"string reference", true, "06 00"},
        {"object reference", true, "0A 00"},
        {"traits reference", true, "0A 01"},
        {"amf0 reference", false, "07 00 00"},
    };
    for (const auto& c : cases) {
        for (bool refused : {false, true}) {
            if (refused) {
                EXPECT_THROW(amf::decode_amf3(cutShort(amf::encode_amf3(earlier))), amf::DecodeError);
                EXPECT_THROW(amf::decode_amf0(cutShort(amf::encode_amf0(earlier))), amf::DecodeError);
            } else {
                EXPECT_EQ(amf::decode_amf3(amf::encode_amf3(earlier)), earlier);
                EXPECT_EQ(amf::decode_amf0(amf::encode_amf0(earlier)), earlier);
            }
            EXPECT_THROW(decode(c.amf3, hex(c.bytes)), amf::DecodeError)
                << c.what << (refused ? " after a refusal" : "");
        }
    }
}

TEST(Decoder, DeepNestingStopsAtTheLimit) {
    Bytes deep;
    for (int i = 0; i < 10000; ++i) {
        deep.push_back(0x09);
        deep.push_back(0x03);
        deep.push_back(0x01);
    }
    deep.push_back(0x01);
    EXPECT_THROW(amf::decode_amf3(deep), amf::DecodeError);
    Bytes deep0;
    for (int i = 0; i < 10000; ++i)
        for (auto b : hex("0A 00 00 00 01")) deep0.push_back(b);
    EXPECT_THROW(amf::decode_amf0(deep0), amf::DecodeError);
}

TEST(Decoder, PacketWithHostileCountsIsRefused) {
    for (const char* bytes : {"00 03 FF FF", "00 03 00 00 FF FF", "00 03 00 00 00 01 00 05 61",
                              "00 03 00 00 00 01 00 01 61 00 01 62 00 00 10 00 01"}) {
        EXPECT_THROW(amf::decode_packet(hex(bytes)), amf::DecodeError) << bytes;
    }
}

TEST(Decoder, ARepeatedNameKeepsItsFirstPlaceAndItsLastValueInItsOwnRecord) {
    // {a: 1, b: {a: 2}, a: 3}: the inner record's "a" is its own, the outer "a" ends up 3.
    Value expected(rt::Record{{"a", 3}, {"b", rt::Record{{"a", 2}}}});
    struct Case {
        const char* what;
        bool amf3;
        std::string bytes;
    } cases[] = {
        {"amf0", false,
         "03 0001 61 00 3FF0000000000000 0001 62 03 0001 61 00 4000000000000000 0000 09"
         " 0001 61 00 4008000000000000 0000 09"},
        {"amf3", true, "0A 0B 01 03 61 04 01 03 62 0A 01 00 04 02 01 00 04 03 01"},
    };
    for (const auto& c : cases) {
        Bytes b = hex(c.bytes);
        Value v = c.amf3 ? amf::decode_amf3(b) : amf::decode_amf0(b);
        EXPECT_EQ(v, expected) << c.what;
        ASSERT_TRUE(v.is_record()) << c.what;
        EXPECT_EQ(v.as_record().fields().front().first, "a") << c.what;
    }
}

TEST(Amf3, RowsSharingTraitsReadBackWhileNestedObjectsAddTraitsAndStrings) {
    // Every row reuses the first row's traits and strings; between them, nested objects of
    // new classes grow both tables, so what the rows share must stay where it was.
    rt::List rows;
    for (int i = 0; i < 60; ++i) {
        rt::Record extra{{"k" + std::to_string(i), "v" + std::to_string(i)}};
        extra.class_name = "Extra" + std::to_string(i);
        rt::Record loose{{"n" + std::to_string(i), "w" + std::to_string(i)}, {"userName", "player"}};
        rt::Record row{{"userName", "player"}, {"totalCoins", 1000 - i}, {"extra", extra}, {"loose", loose}};
        row.class_name = "LeaderRow";
        rows.push_back(row);
    }
    for (auto enc : {amf::ObjectEncoding::Amf3, amf::ObjectEncoding::Amf0}) {
        amf::Packet p;
        p.messages.push_back({"/1/onResult", "null", Value(rows)});
        amf::Packet back = amf::decode_packet(amf::encode_packet(p, enc));
        ASSERT_EQ(back.messages.size(), 1u);
        EXPECT_EQ(back.messages[0].body, Value(rows));
        EXPECT_EQ(back.messages[0].body.as_list().back().as_record().class_name, "LeaderRow");
    }
}

TEST(Amf3, EachStreamWritesItsStringsAfreshWhateverWasWrittenBefore) {
    // The writer's string table keeps its room for the thread's next stream, never its entries:
    // a value writes the same bytes after others (small, large, sharing its strings) as it
    // does on a thread that wrote nothing before.
    rt::List many;
    for (int i = 0; i < 3000; ++i) many.push_back("s" + std::to_string(i % 1500));
    const Value values[] = {
        Value(rt::List{"a", "b", "a"}),
        Value(many),
        Value(rt::Record{{"s7", "s7"}, {"a", rt::List{"s1499", "b"}}}),
        Value(rt::List{"b", "a", "s3"}),
    };
    std::vector<Bytes> fresh;
    for (const auto& v : values) {
        std::thread([&] { fresh.push_back(amf::encode_amf3(v)); }).join();
    }
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < std::size(values); ++i)
            EXPECT_EQ(amf::encode_amf3(values[i]), fresh[i]) << "value " << i << " round " << round;
}

TEST(Amf0, RowsOfChangingSizeReadBackWithTheirOwnFields) {
    // A record is read into room the size of the last one at its depth: rows that are larger,
    // smaller, empty or nested differently from the one before must each read back as written.
    rt::List rows;
    for (int n : {3, 3, 0, 40, 1, 0, 7, 2, 64, 5}) {
        rt::Record row;
        for (int i = 0; i < n; ++i) row.set("f" + std::to_string(i), i % 3 ? Value(i) : Value(rt::Record{{"in", i}}));
        rows.push_back(row);
    }
    Value body(rt::Record{{"rows", rows}, {"after", rt::Record{{"x", 1}}}});
    Bytes wire = amf::encode_amf0(body);
    EXPECT_EQ(amf::decode_amf0(wire), body);
    EXPECT_EQ(amf::encode_amf0(amf::decode_amf0(wire)), wire);

    // After a row of three fields, one that repeats a name still keeps its first place.
    Value repeated = amf::decode_amf0(hex("0A 00000002"
                                          " 03 0001 61 05 0001 62 05 0001 63 05 0000 09"
                                          " 03 0001 61 00 3FF0000000000000 0001 61 00 4000000000000000 0000 09"));
    EXPECT_EQ(repeated.as_list().at(1), Value(rt::Record{{"a", 2}}));
}

}  // namespace

/*
 * Checks that decoding AMF and logging values stay bounded when a small input stands for a huge
 * value. Bytes from the hostile helpers or the project's own encoder go through decode_amf3 or
 * decode_packet, which must either give back the whole value or throw DecodeError. The last tests
 * hand values built in memory to the logger, which must cut long text, mask secret fields and
 * build no debug line while that level is off.
 */
#include <gtest/gtest.h>

#include "amf/remoting.hpp"
#include "runtime/log.hpp"
#include "support/hostile_amf.hpp"

namespace {

using rt::Bytes;
using rt::Value;

// Follows "p" from record to record by pointer, without recursion, so a deep chain costs no stack.
// The first value that is not a record ends the walk uncounted.
int chain_length(const Value& v) {
    int n = 0;
    for (const Value* at = &v; at->is_record(); at = &(*at)["p"]) ++n;
    return n;
}

TEST(DecodeLimits, ReferencesCountAsWhatTheyStandFor) {
    // Short chains and small shared graphs are ordinary values.
    Value chain = amf::decode_amf3(hostile::chained_references(20));
    EXPECT_EQ(chain_length(chain.as_list().back()), 20);
    Value doubled = amf::decode_amf3(hostile::doubled_references(10));
    EXPECT_EQ(doubled.as_list().back().as_list().size(), 2u);

    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case refused[] = {
        {"40,000 chained references (a value deeper than any walk can go)", hostile::chained_references(40000)},
        {"a chain just past the depth limit", hostile::chained_references(amf::kMaxDepth + 1)},
        {"27 levels of doubled references (2^27 values in 170 bytes)", hostile::doubled_references(27)},
    };
    for (const auto& c : refused) EXPECT_THROW(amf::decode_amf3(c.bytes), amf::DecodeError) << c.what;
}

TEST(DecodeLimits, AReferencedStringCostsItsLengthEachTime) {
    // One 100 KB string, then a list that names it 200 times: 20 MB of text from 100 KB.
    Bytes b{0x09};
    // The low bit marks an inline value and the rest is the count: 201 is the string itself plus
    // the 200 references below.
    hostile::u29(b, (201 << 1) | 1);
    b.push_back(0x01);
    b.push_back(0x06);
    hostile::u29(b, (100000 << 1) | 1);
    b.insert(b.end(), 100000, 'x');
    // 0x06 marks a string; 0x00 has its low bit clear, so it refers to index 0, the string above.
    // Two bytes thus stand for 100,000 characters.
    for (int i = 0; i < 200; ++i) b.insert(b.end(), {0x06, 0x00});
    EXPECT_THROW(amf::decode_amf3(b), amf::DecodeError);
}

TEST(DecodeLimits, ARecordWithManyKeysDecodesWhole) {
    // Each key inserted used to scan the keys before it (15 s of CPU at 80,000 keys).
    rt::Record big;
    for (int i = 0; i < 80000; ++i) big.set("k" + std::to_string(i), i);
    Value back = amf::decode_amf3(amf::encode_amf3(Value(big)));
    ASSERT_EQ(back.as_record().size(), 80000u);
    EXPECT_EQ(back["k79999"], Value(79999));
    EXPECT_EQ(back["k0"], Value(0));
}

TEST(DecodeLimits, APacketCarriesAFewMessagesAtMost) {
    Bytes arg = amf::encode_amf3(Value(rt::Record{{"userName", "ann"}}));
    // Exactly kMaxMessages is still accepted, so the refusal of one more pins the limit from both
    // sides.
    EXPECT_EQ(amf::decode_packet(hostile::packet("a/b/c", arg, amf::kMaxMessages)).messages.size(),
              std::size_t{amf::kMaxMessages});
    EXPECT_THROW(amf::decode_packet(hostile::packet("a/b/c", arg, amf::kMaxMessages + 1)), amf::DecodeError);
    EXPECT_THROW(amf::decode_packet(hostile::packet("a/b/c", arg, 5000)), amf::DecodeError);
}

TEST(DecodeLimits, MessagesOfOnePacketShareOneBudget) {
    // Each body alone is within the limits; ten of them together are not.
    Bytes wide = amf::encode_amf3(Value(rt::List(amf::kMaxNodes / 5, Value(1))));
    EXPECT_NO_THROW(amf::decode_packet(hostile::packet("a/b/c", wide, 1)));
    EXPECT_THROW(amf::decode_packet(hostile::packet("a/b/c", wide, 10)), amf::DecodeError);
}

TEST(Redaction, IsBoundedWhateverTheValueAndStillHidesSecrets) {
    // A graph of 2^40 leaves built by sharing, as a decoder without limits would hand it over.
    Value v = rt::List{};
    // Each pass doubles the leaves: 2, then 4, and 2^40 after forty.
    for (int i = 0; i < 40; ++i) v = rt::List{v, v};
    std::string text = rt::log::redacted(Value(rt::Record{{"pass", "hunter2"}, {"graph", v}}));
    EXPECT_LE(text.size(), rt::log::kRedactedMaxChars + 16);
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    // Searching from position 0 makes rfind a prefix test.
    EXPECT_EQ(text.rfind("{pass:***,graph:[", 0), 0u);

    rt::Record nested{{"token", "abc"}};
    // Each pass wraps the former record, so secrets end up at four depths.
    for (int i = 0; i < 3; ++i) nested = rt::Record{{"inner", nested}, {"password", "p" + std::to_string(i)}};
    std::string small = rt::log::redacted(Value(nested));
    EXPECT_EQ(small, "{inner:{inner:{inner:{token:***},password:***},password:***},password:***}");
}

TEST(DebugLog, LinesAreBuiltOnlyWhenDebugIsOn) {
    int built = 0;
    auto line = [&] {
        ++built;
        return std::string("expensive");
    };
    rt::log::setLevel(rt::log::Level::Info);
    rt::log::debugLazy(line);
    EXPECT_EQ(built, 0);
    rt::log::setLevel(rt::log::Level::Debug);
    rt::log::debugLazy(line);
    EXPECT_EQ(built, 1);
    // The level outlives this test, so it goes back to Info for those that follow.
    rt::log::setLevel(rt::log::Level::Info);
}

}  // namespace

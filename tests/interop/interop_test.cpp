// Our AMF codec against code we did not write, installed from the npm registry:
//  - the `amf` package's binary fixtures (AMF0 and AMF3 files written by other encoders) as
//    decode vectors;
//  - the `amf3-ts` codec, run by node, in both directions, for the kinds it handles right:
//    29-bit integers and their edges, doubles, strings with references, flags, null, lists,
//    anonymous objects with trait references, and dates.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "amf/amf0.hpp"
#include "runtime/json_value.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;
using rt::List;
using rt::Record;
using rt::Value;

namespace {

const fs::path kModules = fs::path(ORVANTA_NPM_DIR) / "node_modules";

rt::Bytes read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return rt::Bytes((std::istreambuf_iterator<char>(in)), {});
}

TEST(GoldenFiles, DecodeToTheValuesTheirNamesDescribe) {
    const fs::path dir = kModules / "amf" / "test" / "fixtures";
    ASSERT_TRUE(fs::is_directory(dir)) << "run scripts/test.sh to install the npm peers";
    struct Case {
        const char* file;
        Value want;
    } cases[] = {
        {"amf0-boolean.bin", true},
        {"amf0-number.bin", 3.5},
        {"amf0-string.bin", "this is a テスト"},
        {"amf0-null.bin", Value(rt::Null{})},
        {"amf0-undefined.bin", Value()},
        {"amf0-object.bin", Record{{"bar", 3.14}, {"foo", "baz"}}},
        {"amf0-hash.bin", Record{{"a", "b"}, {"c", "d"}}},
        {"amf0-strict-array.bin", List{"a", "b", "c", "d"}},
        {"amf0-ecma-ordinal-array.bin", Record{{"0", "a"}, {"1", "b"}, {"2", "c"}, {"3", "d"}}},
        {"amf0-ref-test.bin",
         Record{{"0", Record{{"bar", 3.14}, {"foo", "baz"}}}, {"1", Record{{"bar", 3.14}, {"foo", "baz"}}}}},
        {"amf0-date.bin", rt::Date{1590796800000}},
        {"amf0-complex-encoded-string.bin", Record{{"shift", "Shift テスト"}, {"utf", "UTF テスト"}, {"zed", 5.0}}},
        {"amf3-0.bin", 0},
        {"amf3-max.bin", 268435455},
        {"amf3-min.bin", -268435456},
        {"amf3-large-max.bin", 268435456.0},
        {"amf3-large-min.bin", -268435457.0},
        {"amf3-float.bin", 3.5},
        {"amf3-string.bin", "String . String"},
        {"amf3-true.bin", true},
        {"amf3-null.bin", Value(rt::Null{})},
        {"amf3-primitive-array.bin", List{1, 2, 3, 4, 5}},
        {"amf3-empty-array.bin", List{}},
        {"amf3-string-ref.bin", List{"foo", "str", "foo", "str", "foo", Record{{"str", "foo"}}}},
        {"amf3-empty-string-ref.bin", List{"", ""}},
        {"amf3-encoded-string-ref.bin", List{"this is a テスト", "this is a テスト"}},
        {"amf3-array-ref.bin", List{List{1, 2, 3}, List{"a", "b", "c"}, List{1, 2, 3}, List{"a", "b", "c"}}},
        {"amf3-object-ref.bin", List{List{Record{{"foo", "bar"}}, Record{{"foo", "bar"}}}, "bar",
                                     List{Record{{"foo", "bar"}}, Record{{"foo", "bar"}}}}},
        {"amf3-hash.bin", Record{{"answer", 42}, {"foo", "bar"}}},
        {"amf3-date.bin", rt::Date{0}},
        {"amf3-date-ref.bin", List{rt::Date{0}, rt::Date{0}}},
        {"amf3-vector-int.bin", List{4, -20, 12}},
        {"amf3-vector-uint.bin", List{4.0, 20.0, 12.0}},
        {"amf3-vector-double.bin", List{4.3, -20.6}},
        {"amf3-array-collection.bin", List{"foo", "bar"}},
        {"amf3-xml.bin", "<parent><child prop=\"test\"/></parent>"},
    };
    for (const auto& c : cases) {
        rt::Bytes b = read(dir / c.file);
        ASSERT_FALSE(b.empty()) << c.file;
        Value got = std::string(c.file).rfind("amf3", 0) == 0 ? amf::decode_amf3(b) : amf::decode_amf0(b);
        // Typed objects keep their class; these fixtures' expectations compare fields only.
        if (got.is_record()) got.as_record().class_name.clear();
        EXPECT_EQ(got, c.want) << c.file;
    }
}

TEST(GoldenFiles, EveryOtherFixtureDecodesOrIsRefusedCleanly) {
    const fs::path dir = kModules / "amf" / "test" / "fixtures";
    ASSERT_TRUE(fs::is_directory(dir));
    // What we refuse on purpose: an externalizable class we cannot know, and an object graph
    // that contains itself (our records are values).
    const std::set<std::string> refused = {"amf3-externalizable.bin", "amf3-graph-member.bin"};
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        rt::Bytes b = read(e.path());
        amf::Reader r(b);
        auto decode_all = [&] {
            if (name.rfind("amf3", 0) == 0) {
                amf::Amf3Reader d(r);
                while (!r.atEnd()) d.value();
            } else {
                amf::Amf0Reader d(r);  // the metadata files hold a name and then a value
                while (!r.atEnd()) d.value();
            }
        };
        if (refused.count(name))
            EXPECT_THROW(decode_all(), amf::DecodeError) << name;
        else
            EXPECT_NO_THROW(decode_all()) << name;
        ++files;
    }
    EXPECT_GT(files, 50);
}

class Amf3PeerTest : public ::testing::Test {
protected:
    static std::vector<std::pair<std::string, Value>> cases() {
        Record answer{{"message", "User name and password correct"},
                      {"userName", "ann"},
                      {"level", 3},
                      {"xp", 150},
                      {"total_coins", 6000},
                      {"reqXp", 300},
                      {"goldCoins", 15},
                      {"day", 2},
                      {"bonusAmount", 750},
                      {"hours", 5},
                      {"minutes", 30}};
        Record board{{"message", "LeaderBoard Details"},
                     {"details", List{Record{{"userName", "ann"}, {"totalCoins", 9000}},
                                      Record{{"userName", "bob"}, {"totalCoins", 7000}},
                                      Record{{"userName", "cy"}, {"totalCoins", 100}}}}};
        return {
            {"int_zero", 0},
            {"int_max29", 268435455},
            {"int_min29", -268435456},
            {"int_minus_one", -1},
            {"beyond29_is_double", 268435456.0},
            {"double_half", 0.5},
            {"double_big", 3e9},
            {"text_empty", ""},
            {"text_unicode", "Grüße ♠ テスト"},
            {"flags_and_null", List{true, false, Value(rt::Null{})}},
            {"list_repeated_strings", List{"coins", "coins", "xp", "coins"}},
            {"answer_record", answer},
            {"leaderboard", board},
            {"date", rt::Date{1700000000000}},
        };
    }
};

TEST_F(Amf3PeerTest, BothDirectionsAgree) {
    ASSERT_TRUE(fs::is_directory(kModules / "amf3-ts")) << "run scripts/test.sh to install the npm peers";
    TempDir dir;
    fs::create_directories(dir.path() / "ours");
    for (const auto& [name, v] : cases()) {
        rt::Bytes b = amf::encode_amf3(v);
        std::ofstream(dir.path() / "ours" / (name + ".amf3"), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    std::string cmd = "NODE_PATH='" + kModules.string() + "' '" + ORVANTA_NODE + "' '" + ORVANTA_PEER_SCRIPT + "' '" +
                      dir.path().string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const auto& [name, want] : cases()) {
        // Theirs, read by us.
        rt::Bytes theirs = read(dir.path() / "theirs" / (name + ".amf3"));
        Value got;
        ASSERT_NO_THROW(got = amf::decode_amf3(theirs)) << name;
        EXPECT_EQ(got, want) << name;
        // Ours, read by them.
        std::ifstream in(dir.path() / "decoded" / (name + ".json"));
        auto decoded = nlohmann::json::parse(in, nullptr, false);
        EXPECT_EQ(decoded, rt::to_json(want)) << name;
    }
}

}  // namespace

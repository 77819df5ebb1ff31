#include "runtime/value.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct IntCase {
    rt::Value in;
    std::int32_t want;
};

TEST(ValueConversions, ToIntDropsFractionsAndGivesZeroForNonNumbers) {
    const IntCase cases[] = {
        {rt::Value(12), 12},          {rt::Value(12.9), 12},
        {rt::Value(-12.9), -12},      {rt::Value("42"), 42},
        {rt::Value(" 42 "), 42},      {rt::Value("4.75"), 4},
        {rt::Value("abc"), 0},        {rt::Value("12abc"), 0},
        {rt::Value(""), 0},           {rt::Value(), 0},
        {rt::Value(rt::Null{}), 0},   {rt::Value(std::nan("")), 0},
        {rt::Value(4294967297.0), 1}, {rt::Value(2147483648.0), INT32_MIN},
        {rt::Value(true), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::to_int(c.in), c.want) << rt::to_text(c.in);
}

TEST(ValueConversions, ToInt64KeepsBalancesPast32BitsAndGroupsTheirDigits) {
    const struct {
        rt::Value in;
        std::int64_t want;
        const char* shown;
    } cases[] = {
        {rt::Value(1e12), 1000000000000, "1,000,000,000,000"},
        {rt::Value("4294967297"), 4294967297, "4,294,967,297"},
        {rt::Value(-5000.7), -5000, "-5,000"},
        {rt::Value(999), 999, "999"},
        {rt::Value(-100), -100, "-100"},
        {rt::Value(1e300), 9007199254740992, "9,007,199,254,740,992"},
        {rt::Value(std::nan("")), 0, "0"},
        {rt::Value("abc"), 0, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rt::to_int64(c.in), c.want) << rt::to_text(c.in);
        EXPECT_EQ(rt::grouped_digits(rt::to_int64(c.in)), c.shown);
    }
    EXPECT_EQ(rt::grouped_digits(INT64_MIN), "-9,223,372,036,854,775,808");
}

TEST(ValueConversions, ToRealKeepsNumbersAndGivesNaNForMissingOrText) {
    EXPECT_EQ(rt::to_real(rt::Value(7)), 7.0);
    EXPECT_EQ(rt::to_real(rt::Value(0.25)), 0.25);
    EXPECT_EQ(rt::to_real(rt::Value("1.5")), 1.5);
    EXPECT_TRUE(std::isnan(rt::to_real(rt::Value())));
    EXPECT_TRUE(std::isnan(rt::to_real(rt::Value("x"))));
    EXPECT_TRUE(std::isnan(rt::to_real(rt::Value(rt::Null{}))));
}

TEST(ValueConversions, MessageMatchesAcrossNumberAndTextButTextExactly) {
    struct Case {
        rt::Value message;
        const char* expected;
        bool match;
    } cases[] = {
        {rt::Value(1), "1", true},
        {rt::Value(1.0), "1", true},
        {rt::Value("1"), "1", true},
        {rt::Value(0), "0", true},
        {rt::Value(2), "1", false},
        {rt::Value(1.5), "1.5", true},
        {rt::Value("User name and password correct"), "User name and password correct", true},
        {rt::Value("user name and password correct"), "User name and password correct", false},
        {rt::Value("1 "), "1", false},
        {rt::Value(), "undefined", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::message_is(c.message, c.expected), c.match) << rt::to_text(c.message) << " vs " << c.expected;
}

TEST(ValueConversions, NumberTextIsShortest) {
    EXPECT_EQ(rt::number_text(3), "3");
    EXPECT_EQ(rt::number_text(-0.0), "0");
    EXPECT_EQ(rt::number_text(0.1), "0.1");
    EXPECT_EQ(rt::number_text(1e21), "1e+21");
    EXPECT_EQ(rt::number_text(std::nan("")), "NaN");
}

TEST(RecordTest, KeepsInsertionOrderAndReplacesInPlace) {
    rt::Record r{{"userName", "ann"}, {"pass", "x"}, {"type", "email"}};
    r.set("pass", "y");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r.fields()[1].first, "pass");
    EXPECT_EQ(r.get("pass"), rt::Value("y"));
    EXPECT_TRUE(r.get("missing").is_undefined());
    r.erase("pass");
    EXPECT_FALSE(r.has("pass"));
}

TEST(RecordTest, IntAndNumberCompareEqualByValue) {
    EXPECT_EQ(rt::Value(3), rt::Value(3.0));
    EXPECT_NE(rt::Value(3), rt::Value("3"));
    EXPECT_EQ(rt::Value(rt::List{1, "a"}), rt::Value(rt::List{1.0, "a"}));
}

TEST(RecordTest, AssignedFieldsActAsIfSetInTurn) {
    // Few keys are checked by scanning, many through the key index: both, with and without a
    // repeated key, must end up as setting each field in turn would, and keep working after.
    for (int n : {3, 40}) {
        for (bool repeat : {false, true}) {
            std::vector<rt::Record::Field> fields;
            for (int i = 0; i < n; ++i) fields.emplace_back("k" + std::to_string(i), i);
            if (repeat) fields.emplace_back("k1", "again");
            rt::Record assigned, set;
            for (const auto& [k, v] : fields) set.set(k, v);
            assigned.set("stale", 1);
            assigned.assign(fields);
            std::string what = std::to_string(n) + (repeat ? " with a repeat" : "");
            EXPECT_EQ(assigned, set) << what;
            EXPECT_FALSE(assigned.has("stale")) << what;
            EXPECT_EQ(assigned.get("k1"), set.get("k1")) << what;
            EXPECT_EQ(assigned.get("k" + std::to_string(n - 1)), rt::Value(n - 1)) << what;
            assigned.erase("k0");
            assigned.set("k2", "moved on");
            assigned.set("new", true);
            EXPECT_FALSE(assigned.has("k0")) << what;
            EXPECT_EQ(assigned.fields()[1].first, "k2") << what;
            EXPECT_EQ(assigned.get("k2"), rt::Value("moved on")) << what;
            EXPECT_EQ(assigned.fields().back().first, "new") << what;
            EXPECT_EQ(assigned.size(), set.size()) << what;
        }
    }
}

TEST(RecordTest, CopiesAndMovesKeepTheirOwnKeyLookup) {
    // Large records look keys up through an index of their own: a copy must get its own, so
    // that changing one record leaves the other's lookups as they were.
    for (int n : {3, 40}) {
        rt::Record original;
        for (int i = 0; i < n; ++i) original.set("k" + std::to_string(i), i);
        std::string what = std::to_string(n) + " keys";

        rt::Record copied(original);
        rt::Record assigned{{"stale", 1}};
        assigned = original;
        for (rt::Record* r : {&copied, &assigned}) {
            r->erase("k0");
            r->set("k1", "changed");
            r->set("new", true);
            EXPECT_FALSE(r->has("k0")) << what;
            EXPECT_FALSE(r->has("stale")) << what;
            EXPECT_EQ(r->get("k1"), rt::Value("changed")) << what;
            EXPECT_EQ(r->get("k" + std::to_string(n - 1)), rt::Value(n - 1)) << what;
            EXPECT_EQ(r->fields().back().first, "new") << what;
        }
        for (int i = 0; i < n; ++i) EXPECT_EQ(original.get("k" + std::to_string(i)), rt::Value(i)) << what;
        EXPECT_FALSE(original.has("new")) << what;

        rt::Record moved(std::move(copied));
        EXPECT_EQ(moved.get("k1"), rt::Value("changed")) << what;
        moved.set("k2", "after the move");
        EXPECT_EQ(moved.get("k2"), rt::Value("after the move")) << what;
        EXPECT_EQ(moved.size(), static_cast<std::size_t>(n)) << what;
    }
}

}  // namespace

/*
 * Checks the shared game record: the state it has right after a renewal, and the static converters
 * that turn loosely typed server answers into whole numbers, reals and optional text. self() hands
 * out one object, so the tests that read or write it renew it first; otherwise values left by an
 * earlier test would show through.
 */
#include "common/Globe.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(GlobeTest, OneRecordMadeOnFirstUseWithItsServices) {
    Globe::renewForTests();
    Globe& g = Globe::self();
    EXPECT_EQ(&g, &Globe::self());
    EXPECT_EQ(g.user_coins, 0);
    EXPECT_TRUE(std::isnan(g.Bonus_day));
    EXPECT_TRUE(std::isnan(g.Hours));
    EXPECT_FALSE(g.userName.has_value());
    EXPECT_EQ(g.lossAmount, 0);
    EXPECT_TRUE(g.amf_obj.empty());
}

TEST(GlobeTest, ServerValuesConvertByFieldKind) {
    struct Case {
        rt::Value v;
        std::int32_t asInt;
        double asReal;  // NaN: expect NaN
    } cases[] = {
        {rt::Value(1500), 1500, 1500}, {rt::Value("1500"), 1500, 1500}, {rt::Value(2.75), 2, 2.75},
        {rt::Value("abc"), 0, NAN},    {rt::Value(), 0, NAN},           {rt::Value(rt::Null{}), 0, NAN},
    };
    for (const auto& c : cases) {
        // 99 is a result no case expects, so a converter that left its target alone would fail
        // here.
        std::int32_t i = 99;
        double d = 99;
        Globe::setInt(i, c.v);
        Globe::setReal(d, c.v);
        EXPECT_EQ(i, c.asInt) << rt::to_text(c.v);
        if (std::isnan(c.asReal))
            EXPECT_TRUE(std::isnan(d)) << rt::to_text(c.v);
        else
            EXPECT_EQ(d, c.asReal) << rt::to_text(c.v);
    }
}

TEST(GlobeTest, AnswerWithoutBonusFieldsGivesNaNAndMissingGoldGivesZero) {
    Globe::renewForTests();
    Globe& g = Globe::self();
    // Old values go in first: a key missing from the answer has to overwrite 40 with 0 and 3 with
    // NaN, not leave them standing.
    g.Gold_Coin = 40;
    g.Bonus_day = 3;
    rt::Record answer{{"message", "User name and password correct"}, {"total_coins", "900"}};
    Globe::setInt(g.Gold_Coin, answer.get("goldCoins"));
    Globe::setReal(g.Bonus_day, answer.get("day"));
    Globe::setInt(g.user_coins, answer.get("total_coins"));
    EXPECT_EQ(g.Gold_Coin, 0);
    EXPECT_TRUE(std::isnan(g.Bonus_day));
    EXPECT_EQ(g.user_coins, 900);
}

TEST(GlobeTest, TextFieldsTakeNumbersAsTextAndStayUnsetWhenMissing) {
    Globe::Text t;
    Globe::setText(t, rt::Value(12345));
    EXPECT_EQ(t, std::optional<std::string>("12345"));
    Globe::setText(t, rt::Value());
    EXPECT_FALSE(t.has_value());
}

}  // namespace

// Payout tables: what an operator may write, and which tables the rules refuse or warn about.
#include <gtest/gtest.h>

#include "rules/payouts.hpp"

namespace {

using rules::Ratio;

TEST(Payouts, RatiosAreWholeNumbersWithAColon) {
    struct Case {
        const char* text;
        std::optional<Ratio> ratio;
    } cases[] = {
        {"3:2", Ratio{3, 2}},   {"0:1", Ratio{0, 1}},  {"9:10", Ratio{9, 10}}, {"1000:1000", Ratio{1000, 1000}},
        {"1:0", std::nullopt},  {"3/2", std::nullopt}, {"1.5:1", std::nullopt}, {"-1:1", std::nullopt},
        {"1001:1", std::nullopt}, {":1", std::nullopt}, {"1:", std::nullopt},    {"1:1:1", std::nullopt},
        {" 1:1", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(rules::parse_ratio(c.text), c.ratio) << c.text;
    EXPECT_EQ(rules::ratio_text({6, 5}), "6:5");
    // Paid in whole coins, rounded down.
    EXPECT_EQ((Ratio{9, 10}.of(150)), 135);
    EXPECT_EQ((Ratio{1, 3}.of(100)), 33);
}

TEST(Payouts, AndarBaharReturnsFollowTheExactChanceOfTheSideDealtFirst) {
    double bahar = rules::andar_bahar_bahar_chance();
    EXPECT_NEAR(bahar, 0.51501, 0.00001);
    auto house = rules::andar_bahar_returns({});
    EXPECT_NEAR(house.bahar, 2 * bahar, 1e-12);
    EXPECT_NEAR(house.andar, 2 * (1 - bahar), 1e-12);
    EXPECT_NEAR(house.hedged, 1.0, 1e-12);  // even money both sides: a hedge gets its stakes back
    auto usual = rules::andar_bahar_returns({{1, 1}, {9, 10}});
    EXPECT_NEAR(usual.bahar, 1.9 * bahar, 1e-12);
    EXPECT_LT(usual.hedged, 1.0);
}

TEST(Payouts, TablesThatHandThePlayerTheGameAreRefused) {
    struct Case {
        const char* name;
        std::string refusal;
        const char* expected;  // "" allowed; otherwise a part of the reason
    } cases[] = {
        {"the house's blackjack", rules::payout_refusal(rules::BlackjackPayouts{}), ""},
        {"blackjack 3:2", rules::payout_refusal(rules::BlackjackPayouts{{3, 2}}), ""},
        {"blackjack 7:4", rules::payout_refusal(rules::BlackjackPayouts{{7, 4}}), "at most 3:2"},
        {"the house's Andar Bahar", rules::payout_refusal(rules::AndarBaharPayouts{}), ""},
        {"the usual Andar Bahar", rules::payout_refusal(rules::AndarBaharPayouts{{1, 1}, {9, 10}}), ""},
        {"both sides above even money", rules::payout_refusal(rules::AndarBaharPayouts{{11, 10}, {1, 1}}),
         "whatever is dealt"},
        {"a side paying nothing", rules::payout_refusal(rules::AndarBaharPayouts{{0, 1}, {2, 1}}), "pay something"},
        {"the house's solitaire", rules::payout_refusal(rules::SolitairePayouts{}), ""},
        {"a won deal paying less than its bet", rules::payout_refusal(rules::SolitairePayouts{{1, 2}}), "at least"},
    };
    for (const auto& c : cases) {
        if (!*c.expected)
            EXPECT_EQ(c.refusal, "") << c.name;
        else
            EXPECT_NE(c.refusal.find(c.expected), std::string::npos) << c.name << ": " << c.refusal;
    }
    // Allowed, but told: the house's own even money on Bahar returns more than it takes.
    EXPECT_EQ(rules::payout_warning(rules::AndarBaharPayouts{}), "Bahar returns 103.00 % of its stakes");
    EXPECT_EQ(rules::payout_warning(rules::AndarBaharPayouts{{1, 1}, {9, 10}}), "");
}

}  // namespace

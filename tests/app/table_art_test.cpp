// The tables' drawn parts that follow rules: where a card's pips go, which chips make a
// stake, and how a rising balance counts up to its figure.

#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "MiniGame/BlackJack/Common/stake_chips.hpp"
#include "common/card_drawing.hpp"
#include "common/coin_count.hpp"
#include "runtime/runtime.hpp"
#include "runtime/text_field.hpp"
#include "support/temp_dir.hpp"

namespace {

TEST(PipLayout, EveryRankFromTwoToTenHasAsManyDistinctPipsAsItsValueInsideTheCard) {
    for (int rank = 2; rank <= 10; ++rank) {
        auto pips = card_art::pip_layout(rank);
        ASSERT_EQ(pips.size(), static_cast<std::size_t>(rank)) << "rank " << rank;
        std::set<std::pair<double, double>> at;
        for (const auto& p : pips) {
            EXPECT_TRUE(p.x >= -1 && p.x <= 1 && p.y >= 0 && p.y <= 1) << "rank " << rank;
            at.insert({p.x, p.y});
        }
        EXPECT_EQ(at.size(), pips.size()) << "rank " << rank << " draws two pips on one spot";
    }
}

TEST(PipLayout, OddRanksHaveAPipInTheMiddleColumnAndTwoAndThreeUseNoOther) {
    struct Case {
        int rank;
        int middle;  // pips in the middle column
    };
    for (const Case c : {Case{2, 2}, {3, 3}, {4, 0}, {5, 1}, {6, 0}, {7, 1}, {8, 2}, {9, 1}, {10, 2}}) {
        auto pips = card_art::pip_layout(c.rank);
        int middle = static_cast<int>(std::count_if(pips.begin(), pips.end(), [](auto& p) { return p.x == 0; }));
        EXPECT_EQ(middle, c.middle) << "rank " << c.rank;
    }
    EXPECT_TRUE(card_art::pip_layout(1).empty());   // the ace's one big pip is drawn apart
    EXPECT_TRUE(card_art::pip_layout(11).empty());  // court cards have a figure
}

TEST(StakeChips, AStakeIsMadeOfTheLargestChipsFirst) {
    struct Case {
        int stake;
        std::vector<int> chips;
    };
    const Case cases[] = {
        {0, {}},
        {100, {100}},
        {300, {200, 100}},
        {1700, {1000, 500, 200}},
        {2000, {1000, 1000}},
        {2900, {1000, 1000, 500, 200, 200}},
        {150, {100, 100}},  // no table stake has a rest below 100; it still shows as a chip
    };
    for (const Case& c : cases) EXPECT_EQ(blackjack::stake_chips(c.stake), c.chips) << "stake " << c.stake;
}

class CoinCount : public ::testing::Test {
protected:
    CoinCount() : runtime(config()) {
        field = rt::make<rt::TextField>("coins_txt", 120, 20);
        runtime.stage().addChild(field);
    }
    rt::RuntimeConfig config() {
        rt::RuntimeConfig c;
        c.dataDir = dir.path();
        return c;
    }
    TempDir dir;
    rt::Runtime runtime;
    std::shared_ptr<rt::TextField> field;
};

TEST_F(CoinCount, ARisingBalanceCountsUpThroughFiguresBetweenAndEndsOnTheNewOne) {
    field->text = "4,200";
    coin_count::show(field.get(), 9800);
    runtime.advance(coin_count::kSeconds * 1000 / 3);
    std::string between = field->text;
    long shown = std::stol(std::string(between.begin(), std::remove(between.begin(), between.end(), ',')));
    EXPECT_GT(shown, 4200);
    EXPECT_LT(shown, 9800);
    runtime.advance(coin_count::kSeconds * 1000);
    EXPECT_EQ(field->text, "9,800");
}

TEST_F(CoinCount, AFallingBalanceOrAFieldShowingNoFigureShowsAtOnce) {
    for (const char* before : {"9,800", "pending", ""}) {
        field->text = before;
        coin_count::show(field.get(), 4200);
        EXPECT_EQ(field->text, "4,200") << "after '" << before << "'";
    }
}

TEST_F(CoinCount, TextWrittenOverARunningCountStaysAndALaterCountReplacesTheFirst) {
    field->text = "100";
    coin_count::show(field.get(), 5000);
    runtime.advance(50);
    field->text = "pending";
    runtime.advance(coin_count::kSeconds * 1000);
    EXPECT_EQ(field->text, "pending");

    field->text = "100";
    coin_count::show(field.get(), 5000);
    runtime.advance(50);
    coin_count::show(field.get(), 200);  // the stake taken mid-count
    runtime.advance(coin_count::kSeconds * 1000);
    EXPECT_EQ(field->text, "200");
}

TEST_F(CoinCount, APrefixBeforeTheFigureIsKept) {
    field->text = "COINS 1,000";
    coin_count::show(field.get(), 3000, "COINS ");
    runtime.advance(coin_count::kSeconds * 1000 / 2);
    EXPECT_EQ(field->text.rfind("COINS ", 0), 0u);
    runtime.advance(coin_count::kSeconds * 1000);
    EXPECT_EQ(field->text, "COINS 3,000");
}

}  // namespace

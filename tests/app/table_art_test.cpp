// The tables' drawn parts that follow rules: where a card's pips go, which chips make a
// stake, how a rising balance counts up to its figure, and the table motion's bookkeeping
// (flights handed out in turn, glows and cascade copies that go when they should).

#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "MiniGame/BlackJack/Common/stake_chips.hpp"
#include "common/card_drawing.hpp"
#include "common/card_art.hpp"
#include "common/coin_count.hpp"
#include "common/table_motion.hpp"
#include "runtime/runtime.hpp"
#include "runtime/shape.hpp"
#include "runtime/text_field.hpp"
#include "support/runtime_fixture.hpp"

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

class OnStage : public RuntimeFixture {
protected:
    OnStage() {
        field = rt::make<rt::TextField>("coins_txt", 120, 20);
        runtime.stage().addChild(field);
    }
    std::shared_ptr<rt::TextField> field;
};

TEST_F(OnStage, CoinCountARisingBalanceCountsUpThroughFiguresBetweenAndEndsOnTheNewOne) {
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

TEST_F(OnStage, CoinCountAFallingBalanceOrAFieldShowingNoFigureShowsAtOnce) {
    for (const char* before : {"9,800", "pending", ""}) {
        field->text = before;
        coin_count::show(field.get(), 4200);
        EXPECT_EQ(field->text, "4,200") << "after '" << before << "'";
    }
}

TEST_F(OnStage, CoinCountTextWrittenOverARunningCountStaysAndALaterCountReplacesTheFirst) {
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

TEST_F(OnStage, CoinCountAPrefixBeforeTheFigureIsKept) {
    field->text = "COINS 1,000";
    coin_count::show(field.get(), 3000, "COINS ");
    runtime.advance(coin_count::kSeconds * 1000 / 2);
    EXPECT_EQ(field->text.rfind("COINS ", 0), 0u);
    runtime.advance(coin_count::kSeconds * 1000);
    EXPECT_EQ(field->text, "COINS 3,000");
}

TEST_F(OnStage, DealtCardsFlyOneAfterAnotherAndTheTableSettlesAfterTheLast) {
    rt::Element& table = *field;
    EXPECT_DOUBLE_EQ(table_motion::deal_settles_in(table), 0);
    EXPECT_DOUBLE_EQ(table_motion::next_deal_delay(table, 0.14), 0);
    EXPECT_NEAR(table_motion::next_deal_delay(table, 0.14), 0.14, 1e-6);
    EXPECT_NEAR(table_motion::next_deal_delay(table, 0.14), 0.28, 1e-6);
    EXPECT_NEAR(table_motion::deal_settles_in(table), 0.28 + table_motion::kFlightSeconds, 1e-6);
    runtime.advance(100);
    EXPECT_NEAR(table_motion::next_deal_delay(table, 0.14), 0.32, 1e-6);  // still in turn
    runtime.advance(2000);
    EXPECT_DOUBLE_EQ(table_motion::deal_settles_in(table), 0);
    EXPECT_DOUBLE_EQ(table_motion::next_deal_delay(table, 0.14), 0);  // a new deal starts at once
}

TEST_F(OnStage, AGlowLiesJustBelowItsTargetAndClearingRemovesEveryOne) {
    auto layer = rt::make<rt::Element>("layer");
    runtime.stage().addChild(layer);
    auto a = rt::make<rt::Element>("a"), b = rt::make<rt::Element>("b");
    for (auto& e : {a, b}) {
        auto plate = rt::make<rt::Shape>();
        plate->rect({0, 0, 40, 60}, rt::Color{255, 255, 255, 255});
        e->addChild(plate);
        layer->addChild(e);
    }
    rt::Element* glow = table_motion::glow(*b);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(layer->childIndex(glow) + 1, layer->childIndex(b.get()));
    EXPECT_FALSE(glow->mouseEnabled);
    table_motion::glow(*a);
    table_motion::clear_glows(*layer);
    EXPECT_EQ(layer->numChildren(), 2u);
    EXPECT_EQ(table_motion::glow(*rt::make<rt::Element>("loose")), nullptr);  // no parent
}

TEST_F(OnStage, ACascadeTakesTheCardsOffOneByOneTakesNoTapsAndIsGoneWhenItEnds) {
    card_art::install(runtime.art());
    auto layer = rt::make<rt::Element>("layer");
    runtime.stage().addChild(layer);
    std::vector<rt::Element*> cards;
    for (int suit = 1; suit <= 4; ++suit) {
        auto c = runtime.art().build("card_" + std::to_string(suit) + "_13");
        c->x = 740;
        c->y = 100.0 * suit;
        cards.push_back(layer->addChild(c));
    }
    auto panel = rt::make<rt::Element>("complete_mc");
    layer->addChild(panel);
    table_motion::cascade(*layer, cards, panel.get());
    EXPECT_EQ(layer->numChildren(), 9u);
    EXPECT_EQ(layer->children().back().get(), panel.get());  // the copies lie under the panel
    runtime.advance(1000 * table_motion::kCascadeStagger * 1.5);
    // The first card has left its place, the last has not yet.
    EXPECT_FALSE(cards[0]->visible);
    EXPECT_TRUE(cards[3]->visible);
    runtime.advance(500);
    for (auto* c : cards) EXPECT_FALSE(c->visible) << c->name;
    rt::Element* hit = runtime.stage().hitTarget({740, 100});
    EXPECT_TRUE(!hit || hit->name.rfind("cascade_", 0) != 0) << hit->name;  // a copy takes no tap
    EXPECT_EQ(layer->findDescendant("card_1_13"), cards[0]);  // a copy has a name of its own
    runtime.advance(1000 * (table_motion::kCascadeStagger * 4 + table_motion::kCascadeFall +
                            table_motion::kCascadeSlip + 0.2));
    EXPECT_EQ(layer->numChildren(), 5u);
}

}  // namespace

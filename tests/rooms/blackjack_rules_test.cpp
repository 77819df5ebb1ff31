// The house rules of the table: totals, the dealer's play, decisions and settlement.
#include <gtest/gtest.h>

#include <functional>

#include "rules/blackjack/seat_hand.hpp"
#include "rules/blackjack/shoe.hpp"

namespace {

using bj::Card;
using bj::Outcome;

std::vector<Card> cards(const char* s) {
    return *bj::parse_cards(s);
}

TEST(BlackjackCards, TotalsCountAcesAsElevenOnlyWhileTheyFit) {
    struct Case {
        const char* hand;
        int total;
        bool soft;
    } cases[] = {
        {"1:1 1:13", 21, true}, {"1:1 1:1", 12, true},       {"1:1 1:1 1:9", 21, true},
        {"1:1 1:6 1:10", 17, false}, {"1:10 1:12 1:2", 22, false}, {"1:11 1:12", 20, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bj::hand_total(cards(c.hand)), c.total) << c.hand;
        EXPECT_EQ(bj::is_soft(cards(c.hand)), c.soft) << c.hand;
    }
    EXPECT_TRUE(bj::is_natural(cards("2:1 3:12")));
    EXPECT_FALSE(bj::is_natural(cards("2:1 3:5 4:5")));
}

TEST(BlackjackCards, ParsingRefusesWhatIsNoCard) {
    for (const char* bad : {"0:1", "5:1", "1:0", "1:14", "1", "a:b", "1:1x"})
        EXPECT_FALSE(bj::parse_cards(bad)) << bad;
    EXPECT_EQ(cards("1:1, 4:13").size(), 2u);
}

TEST(BlackjackDealer, DrawsToSeventeenAndStandsOnSoftSeventeen) {
    EXPECT_TRUE(bj::dealer_draws(cards("1:10 1:6")));
    EXPECT_FALSE(bj::dealer_draws(cards("1:10 1:7")));
    EXPECT_FALSE(bj::dealer_draws(cards("1:1 1:6")));  // soft 17 stands
    EXPECT_TRUE(bj::dealer_draws(cards("1:1 1:5")));
}

TEST(BlackjackSettlement, ReturnsFollowTheOutcomes) {
    struct Case {
        const char* name;
        const char* player;
        const char* extra;  // hit cards
        bool doubled;
        const char* dealer;
        Outcome outcome;
        int returned;
    } cases[] = {
        {"higher total wins even money", "1:10 1:9", "", false, "2:10 2:8", Outcome::Won, 200},
        {"equal totals push", "1:10 1:8", "", false, "2:10 2:8", Outcome::Push, 100},
        {"lower total loses", "1:10 1:7", "", false, "2:10 2:8", Outcome::Lost, 0},
        {"dealer bust pays", "1:10 1:2", "", false, "2:10 2:6 2:9", Outcome::Won, 200},
        {"player bust loses even when the dealer busts", "1:10 1:6", "3:9", false, "2:10 2:6 2:9", Outcome::Lost, 0},
        {"a blackjack pays even money", "1:1 1:13", "", false, "2:10 2:9", Outcome::Won, 200},
        {"blackjack against blackjack pushes", "1:1 1:13", "", false, "2:1 2:10", Outcome::Push, 100},
        {"dealer blackjack beats 21 of three cards", "1:5 1:6", "1:10", false, "2:1 2:10", Outcome::Lost, 0},
        {"a won double returns twice the doubled stake", "1:5 1:6", "1:10", true, "2:10 2:8", Outcome::Won, 400},
    };
    for (const auto& c : cases) {
        auto p = cards(c.player);
        bj::SeatHand h(100, p[0], p[1]);
        for (const Card& x : cards(c.extra)) {
            if (c.doubled)
                ASSERT_EQ(h.doubleDown(x), bj::Refusal::None) << c.name;
            else
                h.hit(x);
        }
        if (!h.finished()) h.stand();
        ASSERT_TRUE(h.finished()) << c.name;
        EXPECT_EQ(h.settle(cards(c.dealer)), c.returned) << c.name;
        EXPECT_EQ(h.hand(0).outcome, c.outcome) << c.name;
    }
}

TEST(BlackjackSettlement, SplitHandsSettleApartOnTheBaseStakeEach) {
    bj::SeatHand h(100, {1, 8}, {2, 8});
    ASSERT_TRUE(h.canSplit());
    ASSERT_EQ(h.split([]() -> bj::Card { throw std::logic_error("eights draw by hits"); }), bj::Refusal::None);
    EXPECT_EQ(h.doubleDown({3, 3}), bj::Refusal::NotNow);  // no double after a split
    h.hit({3, 10});                                        // hand A: 18
    h.stand();
    EXPECT_EQ(h.active(), 1);
    h.hit({4, 2});  // hand B: 10
    h.hit({4, 9});  // hand B: 19
    h.stand();
    EXPECT_EQ(h.staked(), 200);
    EXPECT_EQ(h.settle(cards("2:10 2:9")), 100);  // A lost, B pushed
    EXPECT_EQ(h.hand(0).outcome, Outcome::Lost);
    EXPECT_EQ(h.hand(1).outcome, Outcome::Push);
}

TEST(BlackjackSettlement, SplitAcesTakeOneCardEachAndStand) {
    bj::SeatHand h(100, {1, 1}, {2, 1});
    std::vector<bj::Card> next = {{3, 13}, {4, 9}};
    ASSERT_EQ(h.split([&] {
        bj::Card c = next.front();
        next.erase(next.begin());
        return c;
    }),
              bj::Refusal::None);
    EXPECT_TRUE(h.finished());
    EXPECT_EQ(h.hit({1, 2}), bj::Refusal::HandOver);
    EXPECT_EQ(h.hand(0).total(), 21);  // two cards after a split: 21, no blackjack
    EXPECT_EQ(h.hand(1).total(), 20);
    EXPECT_EQ(h.settle(cards("2:10 2:10")), 300);  // A won (even money, no blackjack after a split), B pushed
}

TEST(BlackjackDecisions, ATwoCardTwentyOneStandsByItself) {
    bj::SeatHand h(100, {1, 1}, {2, 13});
    EXPECT_TRUE(h.finished());
    EXPECT_EQ(h.hit({3, 5}), bj::Refusal::HandOver);
    EXPECT_FALSE(h.canDouble());
    EXPECT_FALSE(h.canInsure(cards("1:1")));
    EXPECT_EQ(h.settle(cards("1:1 2:9")), 200);
}

TEST(BlackjackDecisions, SurrenderAndInsuranceOnlyWhenAllowed) {
    bj::SeatHand late(100, {1, 10}, {1, 6});
    late.hit({1, 2});
    EXPECT_EQ(late.surrender(), bj::Refusal::NotNow);

    bj::SeatHand s(100, {1, 10}, {1, 6});
    EXPECT_EQ(s.surrender(), bj::Refusal::None);
    EXPECT_TRUE(s.finished());
    EXPECT_EQ(s.settle(cards("2:10 2:9")), 50);

    bj::SeatHand i(100, {1, 10}, {1, 7});
    EXPECT_EQ(i.insure(cards("2:9")), bj::Refusal::NotNow);  // no ace showing
    EXPECT_EQ(i.insure(cards("2:1")), bj::Refusal::None);
    EXPECT_EQ(i.insure(cards("2:1")), bj::Refusal::NotNow);  // once
    i.stand();
    EXPECT_EQ(i.staked(), 150);
    EXPECT_EQ(i.settle(cards("2:1 2:12")), 100);  // hand lost, insurance returns the stake
}

TEST(BlackjackDecisions, ALateSurrenderIsSettledWithTheDealersHand) {
    struct Case {
        const char* name;
        bool insure;
        const char* dealer;
        Outcome outcome;
        int returned;
        int insurancePaid;
    } cases[] = {
        {"half back without a dealer blackjack", false, "2:1 2:7", Outcome::Surrendered, 50, 0},
        {"a dealer blackjack takes the whole stake", false, "2:1 2:13", Outcome::Lost, 0, 0},
        {"a dealer 21 of three cards is no blackjack", false, "2:1 2:5 2:5", Outcome::Surrendered, 50, 0},
        {"insured: a dealer blackjack pays the insurance", true, "2:1 2:13", Outcome::Lost, 100, 100},
        {"insured: without a dealer blackjack the insurance is lost", true, "2:1 2:7", Outcome::Surrendered, 50, 0},
    };
    for (const auto& c : cases) {
        bj::SeatHand h(100, {1, 10}, {1, 6});
        if (c.insure) ASSERT_EQ(h.insure(cards("2:1")), bj::Refusal::None) << c.name;
        ASSERT_EQ(h.surrender(), bj::Refusal::None) << c.name;
        EXPECT_TRUE(h.finished()) << c.name;
        EXPECT_EQ(h.returned(), 0) << c.name << ": nothing is decided before the dealer's hand";
        EXPECT_EQ(h.settle(cards(c.dealer)), c.returned) << c.name;
        EXPECT_EQ(h.hand(0).outcome, c.outcome) << c.name;
        EXPECT_EQ(h.insurancePaid(), c.insurancePaid) << c.name;
        EXPECT_EQ(h.staked(), c.insure ? 150 : 100) << c.name;
    }
    // Leaving before the dealer's hand forfeits the surrendered stake with the rest.
    bj::SeatHand left(100, {1, 10}, {1, 6});
    left.surrender();
    left.forfeit();
    EXPECT_EQ(left.settle(cards("2:1 2:7")), 0);
}

TEST(BlackjackDecisions, SurrenderOnlyOnTheFirstTwoCardsBeforeAnyDecision) {
    auto split = [](bj::SeatHand& h) { return h.split([] { return bj::Card{3, 10}; }); };
    struct Case {
        const char* name;
        Card first, second;
        std::function<void(bj::SeatHand&)> before;
        bj::Refusal refusal;
    } cases[] = {
        {"after a hit", {1, 10}, {1, 3}, [](bj::SeatHand& h) { h.hit({1, 2}); }, bj::Refusal::NotNow},
        {"after a split", {1, 8}, {2, 8}, [&](bj::SeatHand& h) { split(h); }, bj::Refusal::NotNow},
        {"after a stand", {1, 10}, {1, 6}, [](bj::SeatHand& h) { h.stand(); }, bj::Refusal::HandOver},
        {"on a blackjack", {1, 1}, {1, 13}, [](bj::SeatHand&) {}, bj::Refusal::HandOver},
        {"twice", {1, 10}, {1, 6}, [](bj::SeatHand& h) { h.surrender(); }, bj::Refusal::HandOver},
        {"after insurance", {1, 10}, {1, 6}, [](bj::SeatHand& h) { h.insure(cards("2:1")); }, bj::Refusal::None},
    };
    for (const auto& c : cases) {
        bj::SeatHand h(100, c.first, c.second);
        c.before(h);
        EXPECT_EQ(h.surrender(), c.refusal) << c.name;
    }
}

TEST(BlackjackSettlement, ABlackjackPaysWhatThePayoutTableSays) {
    struct Case {
        rules::Ratio pays;
        const char* player;
        const char* dealer;
        int returned;
    } cases[] = {
        {{1, 1}, "1:1 1:13", "2:10 2:9", 200},
        {{3, 2}, "1:1 1:13", "2:10 2:9", 250},
        {{6, 5}, "1:1 1:13", "2:10 2:9", 220},
        {{3, 2}, "1:1 1:13", "2:1 2:10", 100},  // against a dealer blackjack: a push still
        {{3, 2}, "1:10 1:9", "2:10 2:8", 200},  // other wins: even money
    };
    for (const auto& c : cases) {
        auto p = cards(c.player);
        bj::SeatHand h(100, p[0], p[1], rules::BlackjackPayouts{c.pays});
        if (!h.finished()) h.stand();
        EXPECT_EQ(h.settle(cards(c.dealer)), c.returned) << rules::ratio_text(c.pays) << " " << c.player;
    }
    // A 21 of split aces is no blackjack: even money whatever a blackjack pays.
    bj::SeatHand aces(100, {1, 1}, {2, 1}, rules::BlackjackPayouts{{3, 2}});
    std::vector<Card> next = {{3, 13}, {4, 13}};
    aces.split([&] {
        Card c = next.back();
        next.pop_back();
        return c;
    });
    EXPECT_EQ(aces.settle(cards("2:10 2:9")), 400);
}

TEST(BlackjackDecisions, AFinishedHandRefusesEverything) {
    bj::SeatHand h(100, {1, 10}, {1, 9});
    h.stand();
    EXPECT_EQ(h.hit({1, 2}), bj::Refusal::HandOver);
    EXPECT_EQ(h.doubleDown({1, 2}), bj::Refusal::HandOver);
    EXPECT_EQ(h.surrender(), bj::Refusal::HandOver);
    h.forfeit();
    EXPECT_EQ(h.settle(cards("2:10 2:2 2:10")), 0);
}

TEST(BlackjackShoe, DealsTheFixedCardsFirstAndShufflesAtTheCut) {
    bj::Shoe shoe(6, 0.75);
    EXPECT_EQ(shoe.size(), 312u);
    shoe.putOnTop(cards("1:1 4:13"));
    EXPECT_EQ(shoe.draw(), (Card{1, 1}));
    EXPECT_EQ(shoe.draw(), (Card{4, 13}));
    int drawn = 0;
    while (!shoe.pastCut()) {
        shoe.draw();
        ++drawn;
    }
    EXPECT_EQ(drawn, 234);  // 75% of 312
}

TEST(BlackjackShoe, AShuffleKeepsEveryCardOfEveryDeck) {
    bj::Shoe shoe(2, 0.9);
    std::map<std::pair<int, int>, int> seen;
    for (std::size_t i = 0; i < shoe.size(); ++i) {
        Card c = shoe.draw();
        ++seen[{c.suit, c.rank}];
    }
    EXPECT_EQ(seen.size(), 52u);
    for (const auto& [card, n] : seen) EXPECT_EQ(n, 2);
}

}  // namespace

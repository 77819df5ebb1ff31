// The display-free solitaire rules: clock figures, hints, bonus draws, auto-complete, replay.

#include <gtest/gtest.h>

#include <map>

#include "rules/solitaire/bonus_draws.hpp"
#include "rules/solitaire/hint.hpp"
#include "rules/solitaire/move_log.hpp"
#include "rules/solitaire/replay.hpp"
#include "rules/solitaire/round_clock.hpp"
#include "rules/solitaire/round_random.hpp"
#include "support/solitaire_solver.hpp"

namespace {

using namespace solitaire;

/// "7H" is the seven of hearts, "7H-" the same face-down; suits D, C, H, S are 1 to 4.
Card c(const std::string& s) {
    // The string must not be empty, as back() is read first. "10H-" loses its '-', the last letter
    // gives the suit and the rest the rank, so it becomes Card{3, 10, false}.
    bool down = s.back() == '-';
    std::string t = down ? s.substr(0, s.size() - 1) : s;
    char suit = t.back();
    std::string r = t.substr(0, t.size() - 1);
    int rank = r == "A" ? 1 : r == "J" ? 11 : r == "Q" ? 12 : r == "K" ? 13 : std::stoi(r);
    // Any letter other than D, C or H counts as spades, so a mistyped suit is not reported.
    return Card{suit == 'D' ? 1 : suit == 'C' ? 2 : suit == 'H' ? 3 : 4, rank, !down};
}

// Builds a table directly from short card names, with no deal and no check that the deck is whole.
// Lists run from bottom to top, so the last name is the card that can be played, and a list left
// out of the map stays empty.
Table at(const std::map<int, std::vector<std::string>>& lists, int draw = 1) {
    std::array<Table::List, kListCount> l;
    for (const auto& [id, cards] : lists)
        for (const auto& s : cards) l[static_cast<std::size_t>(id)].push_back(c(s));
    Table t(draw);
    t.setPosition(l);
    return t;
}

// The shown text cuts the time into whole minutes and seconds, while the reported minutes round to
// the nearest with halves going up: 270 s reads "04:30" and reports 5, 569 s reads "09:29" and
// reports 9, and 29 s reports 0.
TEST(RoundClock, FiguresShownAndReported) {
    struct Case {
        int left;
        const char* shown;
        int minutes;
    } cases[] = {{599, "09:59", 10}, {569, "09:29", 9}, {30, "00:30", 1}, {29, "00:29", 0},
                 {0, "00:00", 0},    {600, "10:00", 10}, {61, "01:01", 1}, {270, "04:30", 5}};
    for (const auto& k : cases) {
        EXPECT_EQ(secTomin(k.left), k.shown) << k.left;
        EXPECT_EQ(minutes_left(k.left), k.minutes) << k.left;
    }
}

TEST(Hint, SearchStagesInOrder) {
    struct Case {
        const char* what;
        std::map<int, std::vector<std::string>> lists;
        Hint::Kind kind;
        // Where the hinted card or tap is found; -1 goes with Kind::None.
        int list;
        // Counted from the bottom of the list, starting at 0. It is compared for card hints alone,
        // so its value in the stock, recycle and empty rows has no effect.
        std::size_t index;
    } cases[] = {
        {"a face-up ace on top of a pile", {{pile(1), {"5S"}}, {pile(3), {"2C-", "AH"}}}, Hint::Kind::Card, pile(3), 1},
        {"the card just above a covered ace, when it can move",
         {{pile(2), {"AD", "9C"}}, {pile(4), {"AH"}}, {pile(5), {"10H"}}},
         Hint::Kind::Card,
         pile(2),
         1},
        {"a covering card that cannot move does not stop the search",
         {{pile(2), {"AD", "9C"}}, {pile(4), {"AH"}}},
         Hint::Kind::Card,
         pile(4),
         0},
        {"the next card of a foundation's suit", {{foundation(2), {"AC"}}, {pile(6), {"2C"}}}, Hint::Kind::Card, pile(6), 0},
        {"a whole face-up run that can move",
         {{pile(1), {"3D-", "8H", "7S"}}, {pile(5), {"9C"}}},
         Hint::Kind::Card,
         pile(1),
         1},
        {"a king at the bottom of its pile is never hinted to an empty pile",
         {{pile(1), {"KS"}}, {pile(3), {}}, {kStock, {"4D-"}}},
         Hint::Kind::Stock,
         kStock,
         0},
        {"the waste's top card", {{kWaste, {"9D", "QD"}}, {pile(2), {"KC"}}}, Hint::Kind::Card, kWaste, 1},
        {"no move: the stock", {{pile(1), {"5S"}}, {kStock, {"4D-", "9D-"}}}, Hint::Kind::Stock, kStock, 1},
        {"empty stock, a waste: recycle", {{pile(1), {"5S"}}, {kWaste, {"9D"}}}, Hint::Kind::Recycle, kStock, 0},
        {"nothing left", {{pile(1), {"5S"}}}, Hint::Kind::None, -1, 0},
    };
    // The second and third rows differ just by the ten of hearts on pile 5. With it the nine of
    // clubs can move off its ace and is hinted; without it the search must go on to the ace of
    // hearts on pile 4.
    for (const auto& k : cases) {
        Hint h = find_hint(at(k.lists));
        EXPECT_EQ(h.kind, k.kind) << k.what;
        EXPECT_EQ(h.list, k.list) << k.what;
        if (h.kind == Hint::Kind::Card) {
            EXPECT_EQ(h.index, k.index) << k.what;
        }
    }
}

// The clubs lie on foundation 1 although their suit number is 2, so the answer must come from the
// cards on the foundations and not from a foundation's number. The ace of diamonds is still needed
// because no foundation has started that suit.
TEST(Hint, FullSuitNeedsNothingMore) {
    std::vector<std::string> clubs;
    for (const char* r : {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"}) clubs.push_back(std::string(r) + "C");
    Table t = at({{foundation(1), clubs}});
    for (int rank = 1; rank <= 13; ++rank) EXPECT_FALSE(is_needed(t, Card{2, rank, true})) << rank;
    EXPECT_TRUE(is_needed(t, Card{1, 1, true}));
}

TEST(BonusDraws, RangesAtTheEdgesOfTheDraw) {
    // Both ends of a draw from 0 up to but not including 1, and pairs just below and at 0.1, 0.5
    // and 0.9, where a wrong comparison would show first.
    const double edges[] = {0.0, 0.0999, 0.1, 0.4999, 0.5, 0.8999, 0.9, 0.9999999};
    for (double r : edges) {
        int base = bonus::base_card(r);
        EXPECT_GE(base, 5);
        EXPECT_LE(base, 10);
        for (double r2 : edges) {
            // A base of 5 to 10 leaves room on both sides: at 10 a win still has 11 to 13, and at
            // 5 a loss still has 2 to 4. The opened card can therefore never tie with the base.
            int won = bonus::open_card(base, true, r2), lost = bonus::open_card(base, false, r2);
            EXPECT_GT(won, base) << base << " " << r2;
            EXPECT_LE(won, 13) << base << " " << r2;
            EXPECT_GE(lost, 2) << base << " " << r2;
            EXPECT_LT(lost, base) << base << " " << r2;
        }
    }
    EXPECT_EQ(bonus::base_card(0.0), 5);
    EXPECT_EQ(bonus::base_card(0.9999), 10);
    EXPECT_EQ(bonus::open_card(10, true, 0.0), 11);
    EXPECT_EQ(bonus::open_card(10, true, 0.9999), 13);
    EXPECT_EQ(bonus::open_card(5, false, 0.0), 2);
    EXPECT_EQ(bonus::open_card(5, false, 0.9999), 4);
    EXPECT_TRUE(bonus::pick_won(0.49));
    EXPECT_FALSE(bonus::pick_won(0.5));
}

TEST(AutoComplete, SuitAssignment) {
    struct Case {
        const char* what;
        std::map<int, std::vector<std::string>> lists;
        // Entry i is the suit for foundation i + 1. A started foundation keeps its suit and the
        // remaining suits fill the free ones in rising order: with hearts on foundation 1, suits
        // 1, 2 and 4 go to foundations 2, 3 and 4.
        std::array<int, 4> suits;
    } cases[] = {
        {"all empty", {}, {1, 2, 3, 4}},
        {"clubs on foundation 2", {{foundation(2), {"AC"}}}, {1, 2, 3, 4}},
        {"hearts on foundation 1", {{foundation(1), {"AH", "2H"}}}, {3, 1, 2, 4}},
        {"spades on 1, diamonds on 4", {{foundation(1), {"AS"}}, {foundation(4), {"AD"}}}, {4, 2, 3, 1}},
    };
    for (const auto& k : cases) EXPECT_EQ(at(k.lists).autoCompleteSuits(), k.suits) << k.what;
}

// Each refused table breaks one condition: a face-down card in a pile, a card in the waste, a card
// in the stock, or no cards at all.
TEST(AutoComplete, ReadyOnlyWithEverythingFaceUp) {
    EXPECT_TRUE(at({{pile(1), {"KS", "QH"}}, {pile(2), {"AD"}}}).autoCompleteReady());
    EXPECT_FALSE(at({{pile(1), {"KS-", "QH"}}}).autoCompleteReady());
    EXPECT_FALSE(at({{pile(1), {"KS"}}, {kWaste, {"2D"}}}).autoCompleteReady());
    EXPECT_FALSE(at({{pile(1), {"KS"}}, {kStock, {"2D-"}}}).autoCompleteReady());
    EXPECT_FALSE(at({}).autoCompleteReady());  // nothing left to finish
}

TEST(Undo, TakesBackEachKindOfEntry) {
    // The nine of hearts covers a face-down four of clubs, so moving it onto the black ten also
    // turns a card. Undo has to turn that card down again as well as bring the nine back.
    Table t = at({{pile(1), {"4C-", "9H"}}, {pile(2), {"10S"}}, {kStock, {"2D-", "3D-"}}, {kWaste, {}}}, 3);
    // Writes out each list in order with every card's face, so a card in the wrong place, in the
    // wrong order or wrongly turned makes two snapshots differ.
    auto snapshot = [&t] {
        std::string s;
        for (int id = 0; id < kListCount; ++id) {
            for (const auto& k : t.list(id)) s += k.type() + (k.faceUp ? "u" : "d") + ",";
            s += "|";
        }
        return s;
    };
    std::string start = snapshot();
    EXPECT_EQ(t.tapStock(), 2);  // a stock of two in draw-3 turns both
    std::string drawn = snapshot();
    MoveOutcome m = t.move(pile(1), 1, pile(2));
    ASSERT_TRUE(m.done);
    EXPECT_TRUE(m.exposed);
    // The first tap emptied the stock, so this one turns the waste back. It returns 0 because no
    // card is drawn, yet it is still an entry that undo can take back.
    EXPECT_EQ(t.tapStock(), 0);  // recycle
    // Undo runs from the newest entry back: the recycle, then the pile move, which leads to the
    // table as it was just after the draw. The third undo removes the draw, and the fourth finds
    // nothing left and returns false.
    ASSERT_TRUE(t.undo());
    ASSERT_TRUE(t.undo());
    EXPECT_EQ(snapshot(), drawn);
    ASSERT_TRUE(t.undo());
    EXPECT_EQ(snapshot(), start);
    EXPECT_FALSE(t.undo());
}

TEST(MoveLog, WritesAndReadsEveryKind) {
    MoveLog log;
    log.draw();
    log.move(kWaste, pile(4), 1);
    log.move(pile(3), pile(7), 3);
    log.move(pile(1), foundation(2), 1);
    log.undo();
    log.recycle();
    log.bonusPick();
    log.autoComplete();
    // A move names its source, then its target, with foundations written as letters from a, so
    // "373" is three cards from pile 3 to pile 7 and "1b" is pile 1 to foundation 2. A "b"
    // standing alone is the bonus pick.
    EXPECT_EQ(log.text(), "d w4 373 1b u r b A");
    std::string err;
    auto tokens = parse_log(log.text(), err);
    ASSERT_TRUE(tokens);
    ASSERT_EQ(tokens->size(), 8u);
    EXPECT_EQ((*tokens)[2].from, pile(3));
    EXPECT_EQ((*tokens)[2].to, pile(7));
    EXPECT_EQ((*tokens)[2].count, 3);
    for (const char* bad : {"x", "9a", "1z", "12abc", "w"}) EXPECT_FALSE(parse_log(bad, err)) << bad;
}

TEST(Replay, SameSeedSameDeal) {
    RoundRandom a(77), b(77), other(78);
    Table x(1), y(1), z(1);
    x.dealFrom([&a] { return a.next(); });
    y.dealFrom([&b] { return b.next(); });
    z.dealFrom([&other] { return other.next(); });
    for (int id = 0; id < kListCount; ++id)
        for (std::size_t i = 0; i < x.list(id).size(); ++i) EXPECT_TRUE(x.list(id)[i].sameCard(y.list(id)[i]));
    bool differs = false;
    // One differing card is enough. Only the stock is compared, which relies on both deals leaving
    // stocks of the same size.
    for (std::size_t i = 0; i < x.list(kStock).size(); ++i) differs |= !x.list(kStock)[i].sameCard(z.list(kStock)[i]);
    EXPECT_TRUE(differs);
}

TEST(Replay, WonRoundsReplayComplete) {
    for (int draw : {1, 3}) {
        for (bool untilAuto : {false, true}) {
            std::string log;
            std::uint64_t seed = 1;
            // The loop's ++seed still runs after a log is found, so seed ends one past the deal
            // that was won. If seed 1 succeeds, the loop stops with seed at 2, and the replay must
            // use seed - 1.
            for (; seed < 40 && log.empty(); ++seed) log = solver::won_round_log(seed, draw, untilAuto);
            ASSERT_FALSE(log.empty()) << "no solvable seed for draw " << draw;
            ReplayResult r = replay_round(seed - 1, draw, log);
            EXPECT_TRUE(r.valid) << r.error;
            EXPECT_TRUE(r.complete);
            EXPECT_EQ(r.autoCompleted, untilAuto);
            EXPECT_GT(r.stockTaps, 0);
        }
    }
}

TEST(Replay, ContradictedLogsAreInvalid) {
    std::string log;
    std::uint64_t seed = 1;
    for (; seed < 40 && log.empty(); ++seed) log = solver::won_round_log(seed, 1);
    // Steps back to the seed the log belongs to, so that the last row below adds its undo to a
    // round that really was won.
    --seed;
    ASSERT_FALSE(log.empty());
    struct Case {
        const char* what;
        std::string log;
    } cases[] = {
        {"a move on the wrong seed's table", "1a 2a 3a 4a 5a 6a 7a"},
        {"a recycle with cards in the stock", "r"},
        {"an undo at the start", "u"},
        {"a bonus pick with no bonus game", "d b"},
        {"an auto-complete too early", "d A"},
        {"more cards than the pile holds", "172"},
        {"a move after the round was won", log + " u"},
    };
    for (const auto& k : cases) {
        ReplayResult r = replay_round(seed, 1, k.log);
        // The first row just has to fall short of a valid, complete round, which seven single-card
        // moves cannot reach with 52 cards to bring home. The other rows must be rejected
        // outright.
        EXPECT_FALSE(r.valid && r.complete) << k.what;
        if (std::string(k.what) != "a move on the wrong seed's table") {
            EXPECT_FALSE(r.valid) << k.what;
        }
    }
    EXPECT_FALSE(replay_round(seed + 1000, 1, log).complete);  // the same moves on another deal
}

}  // namespace

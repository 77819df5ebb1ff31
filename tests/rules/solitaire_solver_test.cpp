// The solver: known tables with known verdicts, and every line it finds played by the table's
// own rules (and by the web host's replay) to every foundation full.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "rules/solitaire/replay.hpp"
#include "rules/solitaire/solver_uses.hpp"

namespace {

using namespace solitaire;

Card card(int suit, int rank, bool up = true) {
    return Card{suit, rank, up};
}

std::vector<Card> run(int suit, int from, int to) {
    std::vector<Card> out;
    for (int r = from; r <= to; ++r) out.push_back(card(suit, r));
    return out;
}

/// Diamonds, clubs and hearts home; the spades where each case puts them.
struct SpadesLeft {
    int draw = 1;
    std::array<Table::List, kListCount> lists{};
    SpadesLeft() {
        for (int s = 1; s <= 3; ++s) lists[static_cast<std::size_t>(foundation(s))] = run(s, 1, 13);
    }
    /// The talon in the order it is drawn.
    SpadesLeft& talon(const std::vector<int>& ranks) {
        for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) lists[kStock].push_back(card(4, *it, false));
        return *this;
    }
    SpadesLeft& pileOf(int p, std::vector<Card> cards) {
        lists[static_cast<std::size_t>(pile(p))] = std::move(cards);
        return *this;
    }
    Table table() const {
        Table t(draw);
        t.setPosition(lists);
        return t;
    }
};

/// Spades 4 to 9 alone on piles 1 to 6 (four to nine), ten to king on pile 7 with the king on top:
/// no pile empty, no pile top takes anything but the next spade.
SpadesLeft spades_four_up() {
    SpadesLeft s;
    for (int p = 1; p <= 6; ++p) s.pileOf(p, {card(4, p + 3)});
    s.pileOf(7, {card(4, 10, false), card(4, 11, false), card(4, 12, false), card(4, 13)});
    return s;
}

bool plays_to_won(Table t, const std::vector<Token>& line) {
    for (const Token& k : line)
        if (!apply_step(t, k)) return false;
    return t.allFoundationsFull();
}

bool recycles(const std::vector<Token>& line) {
    for (const Token& k : line)
        if (k.kind == Token::Kind::Recycle) return true;
    return false;
}

TEST(Solver, KnownTables) {
    SpadesLeft oneMove;  // every card home but the king of spades, alone in the waste
    oneMove.lists[static_cast<std::size_t>(foundation(4))] = run(4, 1, 12);
    oneMove.lists[kWaste].push_back(card(4, 13));

    // Spades 2, 3 then the ace in the talon: the ace goes home, and the two lies under the
    // three in the waste until the waste is turned back.
    SpadesLeft recycle = spades_four_up();
    recycle.talon({2, 3, 1});

    // The ace of spades lies face-down under the four, which only a red five could take; the
    // two and three in the talon have nowhere to go.
    SpadesLeft dead = spades_four_up();
    dead.pileOf(1, {card(4, 1, false), card(4, 4)});
    dead.talon({2, 3});
    SpadesLeft deadThree = dead;
    deadThree.draw = 3;

    struct Case {
        const char* name;
        SpadesLeft table;
        Verdict::Kind verdict;
        const char* line;  ///< the exact line, when it is forced
        bool mustRecycle;
    } cases[] = {
        {"won in one", oneMove, Verdict::Kind::Winnable, "wd", false},
        {"waste turned back", recycle, Verdict::Kind::Winnable, nullptr, true},
        {"dead, one a draw", dead, Verdict::Kind::NotWinnable, nullptr, false},
        {"dead, three a draw", deadThree, Verdict::Kind::NotWinnable, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Table t = c.table.table();
        Verdict v = Solver().solve(t);
        ASSERT_EQ(v.kind, c.verdict) << verdict_name(v.kind);
        if (c.verdict != Verdict::Kind::Winnable) {
            EXPECT_TRUE(v.line.empty());
            continue;
        }
        EXPECT_TRUE(plays_to_won(t, v.line)) << line_text(v.line);
        if (c.line) EXPECT_EQ(line_text(v.line), c.line);
        EXPECT_EQ(recycles(v.line), c.mustRecycle) << line_text(v.line);
    }
}

TEST(Solver, EveryLineOfSeededDealsWinsTheReplayedRound) {
    SolverLimits limits;
    limits.maxStates = 50000;
    limits.maxTime = std::chrono::seconds(5);
    Solver solver(limits);
    for (int draw : {1, 3}) {
        int winnable = 0;
        for (std::uint64_t seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE("draw " + std::to_string(draw) + " seed " + std::to_string(seed));
            Table t = deal_of(seed, draw);
            Verdict v = solver.solve(t);
            if (v.kind != Verdict::Kind::Winnable) continue;
            ++winnable;
            EXPECT_TRUE(plays_to_won(t, v.line));
            ReplayResult r = replay_round(seed, draw, line_text(v.line));
            EXPECT_TRUE(r.valid) << r.error;
            EXPECT_TRUE(r.complete);
        }
        EXPECT_GT(winnable, 10) << "draw " << draw;  // most deals are winnable: the check saw lines
    }
}

TEST(Solver, LineFromAPositionInTheMiddleOfARound) {
    Table t = deal_of(7, 1);
    for (int i = 0; i < 5; ++i) t.tapStock();
    Verdict v = Solver().solve(t);
    ASSERT_EQ(v.kind, Verdict::Kind::Winnable);
    EXPECT_TRUE(plays_to_won(t, v.line));
}

/// Diamonds home, clubs and spades home up to `blackHomeTo`; the stock holds the hearts given
/// and then both black suits from `blackStockFrom` up, drawn in that order.
struct HeartsLeft {
    std::array<Table::List, kListCount> lists{};
    HeartsLeft(int blackHomeTo, int blackStockFrom, std::vector<int> heartsInStock) {
        lists[static_cast<std::size_t>(foundation(2))] = run(2, 1, blackHomeTo);
        lists[static_cast<std::size_t>(foundation(3))] = run(3, 1, 13);
        lists[static_cast<std::size_t>(foundation(4))] = run(4, 1, blackHomeTo);
        std::vector<Card> drawn;
        for (int r : heartsInStock) drawn.push_back(card(1, r, false));
        for (int r = blackStockFrom; r <= 13; ++r) {
            drawn.push_back(card(2, r, false));
            drawn.push_back(card(4, r, false));
        }
        for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) lists[kStock].push_back(*it);
    }
    Table table() const {
        Table t(1);
        t.setPosition(lists);
        return t;
    }
};

TEST(Solver, CardsThatCanNeverLeaveTheirPile) {
    // The five of hearts lies on both black sixes and on the three of hearts: it can neither go
    // home nor onto a six, so nothing beneath it is ever reached. Found without searching.
    HeartsLeft buried(5, 7, {4, 6, 7, 8, 9, 10, 11, 12, 13});
    buried.lists[static_cast<std::size_t>(foundation(1))] = run(1, 1, 2);
    buried.lists[static_cast<std::size_t>(pile(1))] = {card(2, 6, false), card(4, 6, false), card(1, 3, false),
                                                      card(1, 5)};
    // The king of hearts lies on its ace, but an empty pile takes the king.
    HeartsLeft king(13, 14, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    king.lists[static_cast<std::size_t>(pile(1))] = {card(1, 1, false), card(1, 13)};

    SolverLimits none;
    none.maxStates = 1;
    EXPECT_EQ(Solver(none).solve(buried.table()).kind, Verdict::Kind::NotWinnable);
    Verdict v = Solver().solve(king.table());
    ASSERT_EQ(v.kind, Verdict::Kind::Winnable);
    EXPECT_TRUE(plays_to_won(king.table(), v.line)) << line_text(v.line);
}

TEST(Solver, StopsWhenAsked) {
    std::atomic<bool> stop{true};
    SolverLimits limits{1'000'000, std::chrono::seconds(60)};
    limits.stop = &stop;
    Verdict v = Solver(limits).solve(deal_of(5, 3));  // a deal no small search decides
    EXPECT_EQ(v.kind, Verdict::Kind::Undecided);
    EXPECT_LT(v.states, 10'000u);
}

TEST(Solver, ABudgetTooSmallIsUndecidedNeverLost) {
    SolverLimits tiny;
    tiny.maxStates = 3;
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        Verdict v = Solver(tiny).solve(deal_of(seed, 3));
        EXPECT_NE(v.kind, Verdict::Kind::NotWinnable);
        if (v.kind == Verdict::Kind::Undecided) EXPECT_TRUE(v.line.empty());
    }
}

}  // namespace

namespace {

bool same(const Hint& a, const Hint& b) {
    return a.kind == b.kind && a.list == b.list && a.index == b.index;
}

TEST(SolverHint, ShowsTheLinesNextStepOrElseTheHeuristicOne) {
    SolverLimits limits{50'000, std::chrono::seconds(5)};
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        Table t = deal_of(seed, 3);
        Verdict v = Solver(limits).solve(t);
        Hint h = solver_hint(t, limits);
        if (v.kind == Verdict::Kind::Winnable)
            EXPECT_TRUE(same(h, hint_for(t, v.line.front())));
        else
            EXPECT_TRUE(same(h, find_hint(t)));
    }
    // The waste must be turned back: the solver's hint is the draw that starts the line.
    SpadesLeft recycle = spades_four_up();
    recycle.talon({2, 3, 1});
    EXPECT_EQ(solver_hint(recycle.table(), limits).kind, Hint::Kind::Stock);
    // A dead table has no line: the heuristic hint stays.
    SpadesLeft dead = spades_four_up();
    dead.pileOf(1, {card(4, 1, false), card(4, 4)});
    dead.talon({2, 3});
    EXPECT_TRUE(same(solver_hint(dead.table(), limits), find_hint(dead.table())));
}

TEST(PracticeSeeds, AreSeedsTheSolverWins) {
    SolverLimits limits{50'000, std::chrono::seconds(5)};
    for (int draw : {1, 3})
        for (std::uint64_t from : {1ULL, 1000ULL, 123456789ULL}) {
            std::uint64_t seed = winnable_seed(from, draw, limits);
            EXPECT_GE(seed, from);
            EXPECT_EQ(Solver(limits).solve(deal_of(seed, draw)).kind, Verdict::Kind::Winnable) << seed;
        }
    EXPECT_EQ(winnable_seed(77, 1, SolverLimits{1, std::chrono::seconds(1)}, 3), 77u);  // none found: from itself
}

}  // namespace

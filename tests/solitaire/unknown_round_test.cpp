// The app's round of a coin table knows only what it was told: played step by step beside the
// round that holds the deal, and told after each step what that round shows face-up, it makes
// the same log and ends the same way; it never knows a face-down card it was not shown; its
// hints and auto-complete never use a card not yet told; a reveal that contradicts what it
// knows is refused whole.
#include <gtest/gtest.h>

#include <set>

#include "rules/solitaire/hint.hpp"
#include "rules/solitaire/round.hpp"
#include "support/solitaire_solver.hpp"

namespace {

using solitaire::Round;

std::vector<solitaire::Token> tokens_of(const std::string& log) {
    std::string error;
    auto t = solitaire::parse_log(log, error);
    EXPECT_TRUE(t) << error;
    return t ? *t : std::vector<solitaire::Token>{};
}

/// The first won draw-1 log, among the first seeds, that `fits`.
std::pair<std::uint64_t, std::string> won_where(const std::function<bool(const std::string&)>& fits) {
    for (std::uint64_t seed = 1; seed < 80; ++seed) {
        std::string log = solver::won_round_log(seed, 1);
        if (!log.empty() && fits(log)) return {seed, log};
    }
    ADD_FAILURE() << "no such round";
    return {};
}

TEST(UnknownRound, ToldEachStepItPlaysTheDealtRoundAndNeverKnowsAnUnshownFaceDownCard) {
    for (bool withPick : {false, true}) {
        auto [seed, log] = won_where([&](const std::string& l) {
            bool picks = false;
            for (const auto& t : tokens_of(l)) picks |= t.kind == solitaire::Token::Kind::BonusPick;
            return picks == withPick;
        });
        Round dealt(seed, 1);
        Round app = Round::unknown(1);
        ASSERT_TRUE(app.learn(dealt.reveal()));
        std::set<int> seen;
        std::size_t step = 0;
        for (const auto& t : tokens_of(log)) {
            ++step;
            for (int id = 0; id < solitaire::kListCount; ++id)
                for (const auto& c : app.table().list(id)) {
                    if (c.known() && !c.faceUp) EXPECT_TRUE(seen.count(c.slot)) << "step " << step;
                    if (c.known() && c.faceUp) seen.insert(c.slot);
                }
            ASSERT_EQ(dealt.apply(t), "") << "step " << step;
            ASSERT_EQ(app.apply(t), "") << "step " << step;
            if (t.kind == solitaire::Token::Kind::BonusPick) EXPECT_TRUE(app.awaitsReveal());
            ASSERT_TRUE(app.learn(dealt.reveal())) << "step " << step;
            EXPECT_FALSE(app.awaitsReveal()) << "step " << step;
            for (int id = 0; id < solitaire::kListCount; ++id) {
                const auto& a = app.table().list(id);
                const auto& d = dealt.table().list(id);
                ASSERT_EQ(a.size(), d.size());
                for (std::size_t i = 0; i < a.size(); ++i) {
                    EXPECT_EQ(a[i].slot, d[i].slot);
                    EXPECT_EQ(a[i].faceUp, d[i].faceUp);
                    if (a[i].known()) EXPECT_TRUE(a[i].sameCard(d[i])) << "step " << step;
                    if (d[i].faceUp) EXPECT_TRUE(a[i].known()) << "step " << step;
                }
            }
        }
        EXPECT_EQ(app.log().text(), dealt.log().text());
        EXPECT_TRUE(app.complete());
        EXPECT_EQ(app.bonusStatus(), dealt.bonusStatus());
        EXPECT_EQ(app.bonusBase(), dealt.bonusBase());
        EXPECT_EQ(app.lastPick(), dealt.lastPick());
    }
}

TEST(UnknownRound, HintsAndTheAutoCompleteUseOnlyToldCards) {
    auto [seed, log] = won_where([](const std::string&) { return true; });
    Round dealt(seed, 1);
    Round app = Round::unknown(1);
    // Before the deal is told no card can be hinted or moved.
    EXPECT_NE(solitaire::find_hint(app.table()).kind, solitaire::Hint::Kind::Card);
    for (int p = 1; p <= 7; ++p) EXPECT_EQ(app.table().bestMove(solitaire::pile(p), 0), -1);
    ASSERT_TRUE(app.learn(dealt.reveal()));
    // Every step is taken but none told: each hint names a told card, and nothing auto-completes.
    for (const auto& t : tokens_of(log)) {
        solitaire::Hint h = solitaire::find_hint(app.table());
        if (h.kind == solitaire::Hint::Kind::Card) {
            const auto& l = app.table().list(h.list);
            ASSERT_LT(h.index, l.size());
            EXPECT_TRUE(l[h.index].known());
        }
        if (!app.apply(t).empty()) break;  // a move onto a card not told cannot be made
        EXPECT_FALSE(app.table().autoCompleteReady() && app.awaitsReveal());
    }
}

TEST(UnknownRound, AContradictingRevealIsRefusedWhole) {
    Round dealt(6, 1);
    Round app = Round::unknown(1);
    solitaire::Reveal r = dealt.reveal();
    ASSERT_TRUE(app.learn(r));
    solitaire::Reveal wrong = r;
    wrong.cards.push_back({1, solitaire::Card{1, 1}});                           // a second card for a slot...
    wrong.cards.front().second.rank = wrong.cards.front().second.rank % 13 + 1;  // ...and a known one changed
    solitaire::Table before = app.table();
    EXPECT_FALSE(app.learn(wrong));
    for (int id = 0; id < solitaire::kListCount; ++id)
        for (std::size_t i = 0; i < before.list(id).size(); ++i)
            EXPECT_EQ(app.table().list(id)[i].rank, before.list(id)[i].rank);
    solitaire::Reveal noSlot;
    noSlot.cards.push_back({60, solitaire::Card{1, 1}});
    EXPECT_FALSE(app.learn(noSlot));
}

TEST(RevealText, ReadsWhatItWritesAndRefusesAnythingElse) {
    Round dealt(6, 1);
    solitaire::Reveal r = dealt.reveal();
    solitaire::Reveal back;
    ASSERT_TRUE(solitaire::parse_cards(solitaire::cards_text(r), back));
    ASSERT_EQ(back.cards.size(), r.cards.size());
    for (std::size_t i = 0; i < r.cards.size(); ++i) {
        EXPECT_EQ(back.cards[i].first, r.cards[i].first);
        EXPECT_TRUE(back.cards[i].second.sameCard(r.cards[i].second));
    }
    for (const char* bad : {"0", "00Ad0", "52Ad", "x0Ad", "00Zd", "00Ax", "00A"}) {
        solitaire::Reveal out;
        EXPECT_FALSE(solitaire::parse_cards(bad, out)) << bad;
    }
    EXPECT_FALSE(solitaire::parse_cards(std::string(53 * 4, '0'), back));
}

}  // namespace

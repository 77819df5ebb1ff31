// The replay judged against the model of the rules (support/solitaire_model), which shares no
// code with it: the same deal, the same verdict on every token along played rounds, and a
// refusal for one illegal move of each kind.

#include <gtest/gtest.h>

#include <random>

#include "rules/solitaire/replay.hpp"
#include "rules/solitaire/round_random.hpp"
#include "rules/solitaire/table.hpp"
#include "support/solitaire_model.hpp"
#include "support/solitaire_solver.hpp"

namespace {

using model::Verdict;

/// A round for the checks below: its deal and a log of legal tokens played on it.
struct Played {
    std::uint64_t seed;
    int draw;
    std::string log;
};

/// Legal tokens picked at random (undos among them), as a careless player would play.
std::string random_walk(std::uint64_t seed, int draw, int length) {
    model::Klondike k = model::Klondike::deal(seed, draw);
    std::mt19937 pick(static_cast<unsigned>(seed * 31 + static_cast<std::uint64_t>(draw)));
    std::string log;
    for (int n = 0; n < length && !k.over(); ++n) {
        std::vector<std::string> legal;
        for (const auto& t : k.candidates())
            if (k.check(t) == Verdict::Legal) legal.push_back(t);
        if (legal.empty()) break;
        const std::string& t = legal[pick() % legal.size()];
        k.play(t);
        log += (log.empty() ? "" : " ") + t;
    }
    return log;
}

Played won(int draw, bool untilAuto) {
    for (std::uint64_t seed = 1; seed < 40; ++seed)
        if (auto log = solver::won_round_log(seed, draw, untilAuto); !log.empty()) return {seed, draw, log};
    ADD_FAILURE() << "no won round for draw " << draw;
    return {1, draw, ""};
}

/// Won rounds of either draw (one of them finished by the auto-complete) and careless walks.
const std::vector<Played>& played() {
    static const std::vector<Played> rounds = [] {
        std::vector<Played> out;
        for (int draw : {1, 3}) {
            out.push_back(won(draw, false));
            for (std::uint64_t s : {5u, 6u}) out.push_back({s, draw, random_walk(s, draw, 120)});
        }
        out.push_back(won(1, true));
        return out;
    }();
    return rounds;
}

std::string join(const std::vector<std::string>& tokens, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += (i ? " " : "") + tokens[i];
    return out;
}

TEST(SolitaireModel, DealsWhatTheGameDeals) {
    const char names[] = "1234567abcdsw";
    const int ids[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, solitaire::kStock, solitaire::kWaste};
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        solitaire::RoundRandom random(seed);
        solitaire::Table t(1);
        t.dealFrom([&random] { return random.next(); });
        model::Klondike k = model::Klondike::deal(seed, 1);
        for (int n = 0; n < 13; ++n) {
            std::vector<model::Card> game;
            for (const auto& c : t.list(ids[n])) game.push_back({c.suit, c.rank, c.faceUp, c.star});
            EXPECT_EQ(game, k.list(names[n])) << "seed " << seed << ", list " << names[n];
        }
    }
}

TEST(SolitaireModel, WonLogsReplayComplete) {
    for (const Played& p : played()) {
        model::Klondike k = model::Klondike::deal(p.seed, p.draw);
        for (const auto& t : model::tokens_of(p.log)) ASSERT_EQ(k.play(t), Verdict::Legal) << t;
        solitaire::ReplayResult r = solitaire::replay_round(p.seed, p.draw, p.log);
        EXPECT_TRUE(r.valid) << r.error;
        EXPECT_EQ(r.complete, k.complete()) << "seed " << p.seed << " draw " << p.draw;
    }
}

// Every token the model can be asked about, at some forty positions along each played round
// (its first and last among them): the replay takes exactly the tokens the model calls legal.
TEST(SolitaireModel, TheReplayTakesExactlyTheTokensTheRulesAllow) {
    int mismatches = 0;
    for (const Played& p : played()) {
        auto tokens = model::tokens_of(p.log);
        std::size_t stride = tokens.size() / 40 + 1;
        model::Klondike k = model::Klondike::deal(p.seed, p.draw);
        for (std::size_t at = 0; at <= tokens.size() && mismatches < 10; ++at) {
            if (at % stride == 0 || at == tokens.size()) {
                std::string prefix = join(tokens, at);
                for (const auto& t : k.candidates()) {
                    bool legal = k.check(t) == Verdict::Legal;
                    solitaire::ReplayResult r = solitaire::replay_round(p.seed, p.draw, prefix + " " + t);
                    if (r.valid == legal || ++mismatches > 10) continue;
                    ADD_FAILURE() << "seed " << p.seed << " draw " << p.draw << " after " << at << " tokens: '" << t
                                  << "' is " << verdict_name(k.check(t)) << " but the replay says "
                                  << (r.valid ? "valid" : r.error);
                }
            }
            if (at < tokens.size()) ASSERT_EQ(k.play(tokens[at]), Verdict::Legal);
        }
    }
}

TEST(SolitaireModel, OneIllegalMoveOfEachKindIsRefused) {
    const Verdict kinds[] = {
        Verdict::RoundOver,
        Verdict::NoCards,
        Verdict::MoreThanHeld,
        Verdict::SameList,
        Verdict::NotADestination,
        Verdict::FaceDown,
        Verdict::RunFromOnePlaceOnly,
        Verdict::RunToFoundation,
        Verdict::EmptyPileNeedsKing,
        Verdict::PileSameSuit,
        Verdict::PileSameColour,
        Verdict::PileWrongRank,
        Verdict::EmptyFoundationNeedsAce,
        Verdict::FoundationOtherSuit,
        Verdict::FoundationWrongRank,
        Verdict::DrawFromEmptyStock,
        Verdict::RecycleWithStock,
        Verdict::UndoWithNothing,
        Verdict::BonusPickWithoutGame,
        Verdict::AutoCompleteTooEarly,
    };
    for (Verdict kind : kinds) {
        SCOPED_TRACE(verdict_name(kind));
        const Played* round = nullptr;
        std::string log;
        for (const Played& p : played())
            if (log = model::with_illegal_move(p.seed, p.draw, p.log, kind); !log.empty()) {
                round = &p;
                break;
            }
        ASSERT_TRUE(round) << "no played position offers such a move";
        auto tokens = model::tokens_of(log);
        solitaire::ReplayResult before =
            solitaire::replay_round(round->seed, round->draw, join(tokens, tokens.size() - 1));
        ASSERT_TRUE(before.valid) << before.error;
        solitaire::ReplayResult r = solitaire::replay_round(round->seed, round->draw, log);
        EXPECT_FALSE(r.valid) << "'" << tokens.back() << "' after " << tokens.size() - 1 << " tokens, seed "
                              << round->seed << " draw " << round->draw;
    }
}

}  // namespace

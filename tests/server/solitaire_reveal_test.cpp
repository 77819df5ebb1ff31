// The deal stays on the web host: the start answer carries nothing of it, each reveal tells
// exactly the cards the log shown so far has turned face-up, a log that does not go on from
// the last one shown is refused, a result moving a card never revealed is refused, and the
// whole deal is told only once the round is settled.
#include <gtest/gtest.h>

#include <set>

#include "rules/solitaire/reveal.hpp"
#include "rules/solitaire/round.hpp"
#include "support/service_names.hpp"
#include "support/solitaire_reveals.hpp"
#include "support/solitaire_solver.hpp"
#include "support/web_fixture.hpp"

namespace {

using rt::Record;
using namespace svc;

constexpr std::uint64_t kSeed = 6;

std::vector<std::string> tokens_of(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}
std::string first(const std::vector<std::string>& tokens, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n && i < tokens.size(); ++i) out += (out.empty() ? "" : " ") + tokens[i];
    return out;
}

/// The (slot, card) pairs of a reveal answer, as "slot:card_s_r".
std::set<std::string> told(const AmfAnswer& a) {
    solitaire::Reveal r;
    EXPECT_TRUE(solitaire::parse_cards(rt::to_text(a["cards"]), r)) << rt::to_text(a["cards"]);
    std::set<std::string> out;
    for (const auto& [slot, c] : r.cards) out.insert(std::to_string(slot) + ":" + c.type());
    return out;
}
/// The face-up cards of the round dealt from kSeed after `log`, the same way.
std::set<std::string> face_up_after(const std::string& log) {
    auto r = solitaire::Round::replay(kSeed, 1, log);
    EXPECT_TRUE(r.round) << r.error;
    std::set<std::string> out;
    if (!r.round) return out;
    for (int id = 0; id < solitaire::kListCount; ++id)
        for (const auto& c : r.round->table().list(id))
            if (c.faceUp) out.insert(std::to_string(c.slot) + ":" + c.type());
    return out;
}

class SolitaireRevealTest : public WebFixture {
protected:
    void SetUp() override {
        WebFixture::SetUp();
        if (IsSkipped()) return;
        fixedSeed = kSeed;
        log = solver::won_round_log(kSeed, 1);
        ASSERT_FALSE(log.empty());
        tokens = tokens_of(log);
        c = client();
        registerPlayer(*c, "ann");
    }
    std::string start() {
        AmfAnswer s = c->call(kPlay, Record{{"name", "ann"}, {"bet_money", 100}, {"game_id", "solitaire_1_card"}});
        EXPECT_EQ(s.message(), "solitaire_1_card Successfully Started");
        startAnswer = s;
        return rt::to_text(s["roundId"]);
    }
    AmfAnswer reveal(const std::string& round, const std::string& shown, AmfClient* as = nullptr) {
        return (as ? as : c.get())
            ->call(kReveal, Record{{"name", as ? "bob" : "ann"}, {"roundId", round}, {"round_moves", shown}});
    }
    AmfAnswer complete(const std::string& round, const std::string& moves) {
        return c->call(kComplete, Record{{"name", "ann"},
                                         {"status", "complete"},
                                         {"game_id", "solitaire_1_card"},
                                         {"roundId", round},
                                         {"time_finish", 5},
                                         {"bonus_status", 0},
                                         {"round_moves", moves}});
    }
    std::unique_ptr<AmfClient> c;
    std::string log;
    std::vector<std::string> tokens;
    AmfAnswer startAnswer;
};

TEST_P(SolitaireRevealTest, EachRevealTellsExactlyTheFaceUpCardsAndTheStartTellsNone) {
    std::string round = start();
    // The start answer names the round and nothing more.
    ASSERT_TRUE(startAnswer.body.is_record());
    std::set<std::string> keys;
    for (const auto& [k, v] : startAnswer.body.as_record().fields()) keys.insert(k);
    EXPECT_EQ(keys, (std::set<std::string>{"message", "roundId"}));

    solitaire::Round dealt(kSeed, 1);
    AmfAnswer deal = reveal(round, "");
    ASSERT_EQ(deal.message(), "Cards Revealed");
    EXPECT_EQ(told(deal).size(), 7u);
    EXPECT_EQ(rt::to_int(deal["star"]), dealt.table().starIndex());
    for (std::size_t n = 0; n <= tokens.size(); ++n) {
        std::string shown = first(tokens, n);
        AmfAnswer a = reveal(round, shown);
        ASSERT_EQ(a.message(), "Cards Revealed") << shown;
        EXPECT_EQ(told(a), face_up_after(shown)) << "after " << n << " tokens";
        auto replayed = solitaire::Round::replay(kSeed, 1, shown);
        // The bonus game's cards only once the log has drawn them.
        EXPECT_EQ(rt::to_int(a["bonusBase"]), replayed.round->bonusGames() ? replayed.round->bonusBase() : 0);
        EXPECT_EQ(a.body.as_record().has("pickCard"), replayed.round->lastPick().has_value());
    }
    // Asked again for a log it has already answered: the same answer.
    EXPECT_EQ(told(reveal(round, log)), face_up_after(log));
}

TEST_P(SolitaireRevealTest, RevealsAreRefusedForLogsThatDoNotGoOnOrAreNotTheCallers) {
    std::string round = start();
    ASSERT_EQ(reveal(round, first(tokens, 6)).message(), "Cards Revealed");
    auto bob = client();
    registerPlayer(*bob, "bob");
    struct Case {
        const char* what;
        std::string shown;
        AmfClient* as;
        const char* message;
    } cases[] = {
        {"a log that takes back what was shown", first(tokens, 3), nullptr, "Reveal Refused"},
        {"a log that goes another way", first(tokens, 5) + (tokens[5] == "u" ? " d" : " u"), nullptr, "Reveal Refused"},
        {"moves that do not replay", first(tokens, 6) + " 1a 1a 1a", nullptr, "Reveal Refused"},
        {"not a log", first(tokens, 6) + " zz", nullptr, "Reveal Refused"},
        {"a log beyond the longest", first(tokens, 6) + " " + std::string(70 * 1024, 'd'), nullptr, "Reveal Refused"},
        {"another player's round", first(tokens, 6), bob.get(), "Round Not Found"},
        {"no such round", "", nullptr, "Round Not Found"},
    };
    for (const auto& k : cases) {
        AmfAnswer a = reveal(std::string(k.what) == "no such round" ? "sol-nope" : round, k.shown, k.as);
        EXPECT_EQ(a.message(), k.message) << k.what;
        EXPECT_FALSE(a.body.as_record().has("cards")) << k.what;
    }
    // None of them moved the host's record: the log shown before still goes on.
    EXPECT_EQ(reveal(round, first(tokens, 7)).message(), "Cards Revealed");
}

TEST_P(SolitaireRevealTest, AResultMovingACardNeverRevealedIsRefused) {
    // How far the round was told: nothing; the deal only; all but the last reveals. Each time
    // the result's log moves a card the app was never shown.
    std::size_t lastExposing = 0;
    for (std::size_t n = 1; n <= tokens.size(); ++n)
        if (face_up_after(first(tokens, n)) != face_up_after(first(tokens, n - 1)) && tokens[n - 1] != "u")
            lastExposing = n;
    struct Case {
        const char* what;
        std::vector<std::size_t> points;
    } cases[] = {
        {"never asked", {}},
        {"the deal only", {0}},
        {"every step but the last that turned a card up", {}},
    };
    for (std::size_t n = 0; n < lastExposing; ++n) cases[2].points.push_back(n);
    for (const auto& k : cases) {
        std::string round = start();
        for (std::size_t n : k.points) ASSERT_EQ(reveal(round, first(tokens, n)).message(), "Cards Revealed");
        clockOffset += 300;
        AmfAnswer r = complete(round, log);
        EXPECT_EQ(r.message(), "Round Refused") << k.what;
        EXPECT_NE(rt::to_text(r["reason"]).find("never shown"), std::string::npos)
            << k.what << ": " << rt::to_text(r["reason"]);
    }
    // Told at every step, the same log is paid.
    std::string round = start();
    reveal_each_step(log, [&](const std::string& shown) { reveal(round, shown); });
    clockOffset += 300;
    EXPECT_EQ(complete(round, log).message(), "solitaire_gamePlayComplete");
}

TEST_P(SolitaireRevealTest, TheWholeDealIsToldOnlyOnceTheRoundIsSettled) {
    std::string round = start();
    EXPECT_FALSE(reveal(round, "").body.as_record().has("wholeDeal"));
    reveal_each_step(log, [&](const std::string& shown) { reveal(round, shown); });
    clockOffset += 300;
    ASSERT_EQ(complete(round, log).message(), "solitaire_gamePlayComplete");
    AmfAnswer all = reveal(round, "");
    ASSERT_EQ(all.message(), "Cards Revealed");
    EXPECT_TRUE(all["wholeDeal"].is_bool());
    std::set<std::string> deal;
    solitaire::Round dealt(kSeed, 1);
    for (int id = 0; id < solitaire::kListCount; ++id)
        for (const auto& card : dealt.table().list(id)) deal.insert(std::to_string(card.slot) + ":" + card.type());
    EXPECT_EQ(told(all), deal);
}

INSTANTIATE_TEST_SUITE_P(Storage, SolitaireRevealTest, ::testing::Values("sqlite", "postgres"));

}  // namespace

// One round three ways: played on the app's table against a real web host, dealt as a new
// round from the same seed, and paid by the host. For solitaire the screen's final table and
// log, the round's table, the payout the screen shows and what the host books must all agree,
// and after every step the app's round holds no face-down card it was not shown face-up
// first (the deal stays on the host); for Andar Bahar the table's winner, win amount and
// award, the round's and the host's.

#include <gtest/gtest.h>

#include "MiniGame/Solitare/GameScreen.hpp"
#include "common/Globe.hpp"
#include "rules/andar_bahar_round.hpp"
#include "rules/solitaire/move_log.hpp"
#include "rules/solitaire/round.hpp"
#include <set>
#include "solitaire/web_round_fixture.hpp"
#include "support/solitaire_solver.hpp"

namespace {

using End = solitaire::Round::End;

enum class Shape { Won, AutoCompleted, BonusWon, BonusLost, UndoAcrossTheBonus, TimedOut, Left };

struct Case {
    const char* name;
    int draw;
    Shape shape;
};
std::ostream& operator<<(std::ostream& o, const Case& c) {
    return o << c.name;
}

struct Recorded {
    std::uint64_t seed = 0;
    std::vector<std::string> tokens;
    End end = End::Won;
};

std::vector<std::string> split(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}
std::string join(const std::vector<std::string>& tokens) {
    std::string out;
    for (const auto& t : tokens) out += (out.empty() ? "" : " ") + t;
    return out;
}

/// Whether the pick of the round dealt from `seed` with `log` turned up a higher card (a later
/// move may still make the round forget it).
bool pick_won(std::uint64_t seed, int draw, const std::string& log) {
    auto upToThePick = solitaire::Round::replay(seed, draw, log.substr(0, log.find('b') + 1));
    return upToThePick.round && upToThePick.round->bonusStatus() == 1;
}

/// The first seed whose won round fits `fits`, with its log.
Recorded won_where(int draw, bool untilAuto, const std::function<bool(std::uint64_t, const std::string&)>& fits) {
    for (std::uint64_t seed = 1; seed < 80; ++seed) {
        std::string log = solver::won_round_log(seed, draw, untilAuto);
        if (log.empty()) continue;
        if (fits(seed, log)) return {seed, split(log), End::Won};
    }
    ADD_FAILURE() << "no such won round for draw " << draw;
    return {};
}

Recorded record(const Case& c) {
    auto any = [](std::uint64_t, const std::string&) { return true; };
    auto picked = [](std::uint64_t, const std::string& log) { return log.find('b') != std::string::npos; };
    switch (c.shape) {
        case Shape::Won:
            return won_where(c.draw, false, any);
        case Shape::AutoCompleted:
            return won_where(c.draw, true, any);
        case Shape::BonusWon:
            return won_where(c.draw, false, [&](std::uint64_t seed, const std::string& log) {
                return picked(seed, log) && pick_won(seed, c.draw, log);
            });
        case Shape::BonusLost:
            return won_where(c.draw, false, [&](std::uint64_t seed, const std::string& log) {
                return picked(seed, log) && !pick_won(seed, c.draw, log);
            });
        case Shape::UndoAcrossTheBonus: {
            // The move that laid the star bare is taken back after the pick and made again: the
            // star opens no second game.
            Recorded r = won_where(c.draw, false, picked);
            auto b = std::find(r.tokens.begin(), r.tokens.end(), "b");
            std::string exposing = *(b - 1);
            r.tokens.insert(b + 1, {"u", exposing});
            return r;
        }
        case Shape::TimedOut:
        case Shape::Left: {
            Recorded r = won_where(c.draw, false, any);
            r.tokens.resize(std::min<std::size_t>(r.tokens.size(), 25));
            r.tokens.erase(std::remove(r.tokens.begin(), r.tokens.end(), "b"), r.tokens.end());
            r.end = c.shape == Shape::TimedOut ? End::TimeUp : End::Left;
            return r;
        }
    }
    return {};
}

class RoundEquivalenceTest : public SolitaireRoundTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        recorded = record(GetParam());
        roundSeed = recorded.seed;
        hostOnAppClock = true;  // the host's "too fast" floor and clock see the time played
        SolitaireRoundTest::SetUp();
    }
    GameScreen& screen() {
        auto* s = dynamic_cast<GameScreen*>(find("gameScreen"));
        EXPECT_NE(s, nullptr);
        return *s;
    }
    /// One token as a player makes it: a card put where the token says, a stock or undo tap,
    /// the bonus game's pick, yes to the auto-complete offer.
    void play(const std::string& token) {
        GameScreen& s = screen();
        if (token == "d" || token == "r") {
            tap("getMore_mc");
            runtime->advance(600);
        } else if (token == "u") {
            tap("undo_mc");
            runtime->advance(600);
        } else if (token == "b") {
            tap("close0_mc");
            runtime->advance(3500);  // the turned card shows for three seconds
        } else if (token == "A") {
            tap("autocomplete_mc.yes_mc");
        } else {
            solitaire::Token k = solitaire::parse_log(token, error)->at(0);
            auto& from = s.getArr(solitaire::list_name(k.from));
            ASSERT_GE(from.size(), static_cast<std::size_t>(k.count)) << token;
            ASSERT_TRUE(s.placeCard(*from[from.size() - static_cast<std::size_t>(k.count)], solitaire::list_name(k.to)))
                << token;
            runtime->advance(400);
        }
    }
    /// The app's round after a step: its cards come from the host, every face-up card has
    /// been told by now, and a known face-down card is one that lay face-up before.
    void expectOnlyShownCards(const std::string& step) {
        const solitaire::Round& r = screen().round();
        EXPECT_TRUE(r.told()) << "the app dealt the round itself";
        EXPECT_FALSE(r.awaitsReveal()) << "after " << step << ": a card is still to be told";
        for (int id = 0; id < solitaire::kListCount; ++id)
            for (const auto& c : r.table().list(id))
                if (c.known() && !c.faceUp)
                    EXPECT_TRUE(seen.count(c.slot))
                        << "after " << step << ": " << c.type() << " is known face-down in " << solitaire::list_name(id);
        for (int id = 0; id < solitaire::kListCount; ++id)
            for (const auto& c : r.table().list(id))
                if (c.known() && c.faceUp) seen.insert(c.slot);
    }
    std::int64_t hostCoins() { return std::stoll(sql("SELECT coins FROM players WHERE name = 'lena'").at(0)); }
    std::int64_t hostXp() {
        return std::stoll(sql("SELECT xp FROM players WHERE name = 'lena'").at(0));
    }

    Recorded recorded;
    std::string error;
    std::set<int> seen;  ///< slots of the cards the app has seen face-up
};

TEST_P(RoundEquivalenceTest, TheScreenTheRoundAndTheHostAgree) {
    const int draw = GetParam().draw;
    dealAt(draw == 3 ? "solitare3_mc" : "solitare_mc");
    const std::int64_t bet = 1000, before = hostCoins() + bet;
    // Held: a left round's screen leaves the stage.
    auto held = std::static_pointer_cast<GameScreen>(screen().shared_from_this());
    expectOnlyShownCards("the deal");
    for (std::size_t k = 0; k < recorded.tokens.size(); ++k) {
        ASSERT_NO_FATAL_FAILURE(play(recorded.tokens[k]));
        expectOnlyShownCards("step " + std::to_string(k + 1) + " (" + recorded.tokens[k] + ")");
        if (HasFailure()) return;
    }

    // The screen's table and log are the round's.
    GameScreen& s = *held;
    EXPECT_EQ(s.moveLog().text(), join(recorded.tokens));
    auto replayed = solitaire::Round::replay(recorded.seed, draw, join(recorded.tokens));
    ASSERT_TRUE(replayed.round) << replayed.error;
    const solitaire::Round& round = *replayed.round;
    for (int id = 0; id < solitaire::kListCount; ++id) {
        std::vector<std::string> shown, dealt;
        for (const auto& c : s.getArr(solitaire::list_name(id))) shown.push_back(c->type + (c->isOpen() ? "+" : "-"));
        // A card never shown is still unknown on the screen, under its slot.
        for (const auto& c : round.table().list(id))
            dealt.push_back((c.faceUp || seen.count(c.slot) ? c.type() : "card_hidden_" + std::to_string(c.slot)) +
                            (c.faceUp ? "+" : "-"));
        EXPECT_EQ(shown, dealt) << solitaire::list_name(id);
    }
    EXPECT_EQ(Globe::self().Bonus_Status, round.bonusStatus());

    // The round ends as recorded; the screen shows what the round settles.
    if (recorded.end == End::TimeUp) runtime->advance(600000);
    if (recorded.end == End::Left) leave(true);
    runtime->advance(5000);
    int minutes = recorded.end == End::Won ? Globe::self().Game_Time : 0;
    solitaire::Settlement due = round.settle(bet, recorded.end, minutes);
    if (recorded.end == End::Won) {
        ASSERT_TRUE(find("complete_mc") && find("complete_mc")->visible);
        tap("complete_mc.yes_mc");
        runtime->advance(1000);
        EXPECT_EQ(text("Coin_Details_mc.coins_txt"), std::to_string(due.winning));
        EXPECT_EQ(text("Coin_Details_mc.TimeBonus_txt"), std::to_string(due.timeBonus));
        EXPECT_EQ(text("Coin_Details_mc.Bonus_txt"), std::to_string(due.bonus));
        EXPECT_GT(due.coins(), 0);
    }
    if (recorded.end == End::TimeUp) EXPECT_TRUE(find("gameover_mc") && find("gameover_mc")->visible);
    ASSERT_TRUE(s.settlement());
    EXPECT_EQ(*s.settlement(), due);

    // The host pays and grants what the round settles.
    EXPECT_EQ(hostCoins(), before - bet + due.coins());
    EXPECT_EQ(hostXp(), due.experience);
    EXPECT_EQ(sql("SELECT state FROM rounds"),
              std::vector<std::string>{recorded.end == End::Won ? "complete" : "incomplete"});
}

INSTANTIATE_TEST_SUITE_P(Rounds, RoundEquivalenceTest,
                         ::testing::Values(Case{"won, draw one", 1, Shape::Won},
                                           Case{"won, draw three", 3, Shape::Won},
                                           Case{"won by the auto-complete", 1, Shape::AutoCompleted},
                                           Case{"won with the bonus pick won", 1, Shape::BonusWon},
                                           Case{"won with the bonus pick lost", 1, Shape::BonusLost},
                                           Case{"won, the star's move taken back after the pick", 1,
                                                Shape::UndoAcrossTheBonus},
                                           Case{"the time runs out, draw three", 3, Shape::TimedOut},
                                           Case{"left mid-round", 1, Shape::Left}),
                         [](const auto& info) {
                             std::string n;
                             for (char ch : std::string(info.param.name)) n += std::isalnum(ch) ? ch : '_';
                             return n;
                         });

// ---- Andar Bahar ----

struct AbCase {
    const char* name;
    char seedDigit;  ///< the game's seed: 64 of this hex digit
    int andar, bahar;
};
std::ostream& operator<<(std::ostream& o, const AbCase& c) {
    return o << c.name;
}

class AndarBaharEquivalenceTest : public WebAppFixture, public ::testing::WithParamInterface<AbCase> {
protected:
    void SetUp() override {
        dealSeed = std::string(64, GetParam().seedDigit);
        builtPackages = true;  // the table comes as a package from the host
        WebAppFixture::SetUp();
        registerByEmail("lena", "pw7");
        tap("Daily_Bonus.close_mc");
        runtime->advance(2500);
    }
    std::int64_t hostInt(const char* column) {
        return std::stoll(sql(std::string("SELECT ") + column + " FROM players WHERE name = 'lena'").at(0));
    }
};

TEST_P(AndarBaharEquivalenceTest, TheTableTheRoundAndTheHostAgree) {
    const AbCase& c = GetParam();
    namespace ab = rules::andar_bahar;
    ab::Round round = ab::Round::seeded(dealSeed, 1);
    round.stake(c.andar, c.bahar);
    round.playOut();
    ab::Settlement due = round.settle();
    const std::int64_t before = hostInt("coins");

    tap("mangatha_mc");
    runtime->advance(5200);
    if (rt::Element* ad = find("ad_panel.ad_close_mc"); ad && ad->visible) tap("ad_panel.ad_close_mc");
    runtime->advance(500);
    for (int i = 0; i < c.andar / 100; ++i) tap("Andar_Bet.plus_mc");
    for (int i = 0; i < c.bahar / 100; ++i) tap("Bahar_Bet.plus_mc");
    tap("deal_mc");
    runtime->advance(500);
    for (int n = 0; n < 52 && !(find("gover_mc") && find("gover_mc")->visible); ++n) {
        tap("cont.card_ref");
        runtime->advance(1000);
    }
    ASSERT_TRUE(find("gover_mc") && find("gover_mc")->visible);
    runtime->advance(2000);

    EXPECT_EQ(text("gover_mc.status"), due.winner == ab::Side::Bahar ? "BAHAR WINS" : "ANDAR WINS");
    EXPECT_EQ(Globe::self().winingAmount, static_cast<double>(due.winAmount));
    EXPECT_EQ(Globe::self().lossAmount, static_cast<double>(due.lostStake));
    EXPECT_EQ(hostInt("coins"), before - c.andar - c.bahar + due.winAmount);
    EXPECT_EQ(hostInt("xp"), due.experience);
    EXPECT_EQ(sql("SELECT state FROM rounds"), std::vector<std::string>{"settled"});
}

INSTANTIATE_TEST_SUITE_P(Rounds, AndarBaharEquivalenceTest,
                         ::testing::Values(AbCase{"Andar_staked_and_won", 'a', 300, 0}, AbCase{"Bahar_staked_and_lost", 'b', 0, 500},
                                           AbCase{"both_sides", 'c', 200, 700}, AbCase{"hedged_in_full", 'd', 400, 400},
                                           AbCase{"Andar_staked_and_lost", 'e', 100, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

/*
 * Drives a running web host through its gateway as the app and the room server would, then
 * compares each answer with the rows left in storage. WebFixture supplies the shared state: a
 * server built from config, a clock the tests push forward through clockOffset, and fixedSeed,
 * which decides the next solitaire deal. The order matters: a seed is set before a round starts,
 * the clock is moved between the start and the report, and a changed config needs a new server.
 * ServicesTest adds the money and play helpers, and SolitaireSettlement builds on it with rounds
 * of 1000. The parameterised tests run on both storages; the plain ones build what they need in a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>
#include <thread>

#include "house_rules.hpp"
#include "rooms/room_ticket.hpp"
#include "rules/andar_bahar.hpp"
#include "rules/solitaire/replay.hpp"
#include "security.hpp"
#include "runtime/key_file.hpp"
#include "social_token/social_token.hpp"
#include "support/andar_bahar_reports.hpp"
#include "support/service_names.hpp"
#include "support/solitaire_reveals.hpp"
#include "support/solitaire_model.hpp"
#include "support/solitaire_solver.hpp"
#include "support/web_fixture.hpp"

namespace {

using rt::Record;

using namespace svc;

/// A draw-1 deal the solver wins, with the seed it is dealt from.
struct WonDeal {
    // Stays 0 when the search finds nothing; the search itself starts at 1, so 0 is not a found
    // deal.
    std::uint64_t seed = 0;
    // The winning moves as words parted by single spaces, in the form replay_round reads and the
    // app reports as round_moves.
    std::string log;
};
/// The first such deal among the early seeds that opens `bonusGames` bonus games on the way.
WonDeal find_won_deal(int bonusGames) {
    // Seeds are tried in ascending order and the lowest fitting one wins, so a change to the
    // solver or the rules may move the tests to another deal. Tests should therefore read the seed
    // and log from the result and not write them down.
    for (std::uint64_t seed = 1; seed < 300; ++seed) {
        std::string log = solver::won_round_log(seed, 1);
        // An empty log means the solver did not win that seed, and it is ruled out before the
        // replay. The replay uses the same draw count of 1 as the solver; with another count the
        // log would belong to a different game.
        if (!log.empty() && solitaire::replay_round(seed, 1, log).bonusGames == bonusGames) return WonDeal{seed, log};
    }
    // ADD_FAILURE is used because a fatal ASSERT cannot stand in a function that returns a value.
    // The test is marked failed and goes on with an empty deal.
    ADD_FAILURE() << "no such deal among the first seeds";
    return WonDeal{};
}
/// Won without a bonus game.
const WonDeal& won_deal() {
    // The search replays many deals, so it runs once per process and later callers share the
    // result. It is const for that reason: a test that wants to alter the log takes a copy.
    static const WonDeal found = find_won_deal(0);
    return found;
}
/// Won with its star card laid bare on the way and the bonus game picked ("b" follows the
/// move that lays the star bare).
const WonDeal& won_bonus_deal() {
    // Kept apart from the plain win, since a round with a bonus game is also given a pause on the
    // host's clock and so has a different time bonus.
    static const WonDeal found = find_won_deal(1);
    return found;
}

// Reaches the host from two sides: through clients, to hear what it answers, and through SQL, to
// see what it stored. Most money checks need both, because an answer alone does not show that the
// balance moved.
class ServicesTest : public WebFixture {
protected:
    // Gives -1 for a player who does not exist, so a missing row is not taken for an empty purse.
    // The name is put into the statement as it stands, so it must not contain a quote.
    std::int64_t coins(const std::string& name) {
        auto r = sql("SELECT coins FROM players WHERE name = '" + name + "'");
        return r.empty() ? -1 : std::stoll(r[0]);
    }
    /// Signs "ann" in once through each gateway (the first sign-in adds the 1000 promo coins,
    /// so she holds 6000), then lets every client bet 1000 at the same moment.
    std::vector<std::string> betAllAtOnce(const std::vector<std::string>& gateways) {
        // Held by pointer in a vector that outlives the threads, as each thread uses its client by
        // index until it is joined.
        std::vector<std::unique_ptr<AmfClient>> clients;
        for (const auto& g : gateways) {
            clients.push_back(std::make_unique<AmfClient>(g));
            clockOffset += 1;  // the oldest session (the registration's) is the one that makes room
            // The password has to be the one registerPlayer stores when it is given none;
            // otherwise no sign-in succeeds and the promo coins are missing.
            clients.back()->call(kLogin, Record{{"userName", "ann"}, {"pass", "5f4dcc3b5aa765d61d8327deb882cf99"}});
        }
        // Checked before the race because the callers' counts rest on it: 5000 at registration
        // plus one promo of 1000 makes room for exactly six bets of 1000. It also shows that many
        // sign-ins brought the promo only once.
        EXPECT_EQ(coins("ann"), 6000);
        // Sized before the threads start, so each writes its own element without a lock and the
        // vector does not move under them.
        std::vector<std::string> answers(clients.size());
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < clients.size(); ++i)
            threads.emplace_back([&, i] {
                answers[i] =
                    clients[i]
                        ->call(kPlay, Record{{"name", "ann"}, {"bet_money", 1000}, {"game_id", "solitaire_1_card"}})
                        .message();
            });
        // All threads must have ended before the answers are read, and before the references they
        // captured go out of scope.
        for (auto& t : threads) t.join();
        return answers;
    }
    /// Plays one solitaire round of 100 to its end: "complete" a real won round, "incomplete"
    /// one that runs out of time.
    void playSolitaire(AmfClient& c, const std::string& name, const std::string& status) {
        bool won = status == "complete";
        // Set before the round is started, because the host deals at the start. The log sent later
        // wins only on this seed.
        fixedSeed = won_deal().seed;
        AmfAnswer s = c.call(kPlay, Record{{"name", name}, {"bet_money", 100}, {"game_id", "solitaire_1_card"}});
        // A fatal assertion here leaves this helper, not the test that called it. The test goes
        // on, and its later figures may fail as a consequence, so read the first failure first.
        ASSERT_EQ(s.message(), "solitaire_1_card Successfully Started");
        if (won)
            reveal_each_step(won_deal().log, [&](const std::string& shown) {
                c.call(kReveal, Record{{"name", name}, {"roundId", s["roundId"]}, {"round_moves", shown}});
            });
        // The host times the round by this clock. A won log reported a few seconds after the start
        // is refused as too fast, so the win waits 200 seconds, while 600 seconds lets the
        // unfinished round run out.
        clockOffset += won ? 200 : 600;
        ASSERT_EQ(c.call(kComplete, Record{{"name", name},
                                           {"status", status},
                                           {"game_id", "solitaire_1_card"},
                                           {"roundId", s["roundId"]},
                                           {"time_finish", 0},
                                           {"round_moves", won ? won_deal().log : std::string()}})
                      .message(),
                  "solitaire_gamePlayComplete");
    }
};

// Pins the figures a new player starts with, which many other tests count from: 5000 coins, level
// 1 with no xp, 100 xp to the next level and a day-1 bonus of 500.
TEST_P(ServicesTest, RegistrationGivesTheNewPlayersFiguresAndRefusesATakenName) {
    auto c = client();
    AmfAnswer a = registerPlayer(*c, "ann");
    ASSERT_FALSE(a.fault);
    EXPECT_EQ(a.message(), "Successfully inserted");
    EXPECT_EQ(a["total_coins"], rt::Value(5000));
    EXPECT_EQ(a["level"], rt::Value(1));
    EXPECT_EQ(a["xp"], rt::Value(0));
    EXPECT_EQ(a["req_xp"], rt::Value(100));
    EXPECT_EQ(a["day"], rt::Value(1));
    EXPECT_EQ(a["bonusAmount"], rt::Value(500));
    // Only the type of the countdown is checked, since its value is not fixed by this test.
    EXPECT_TRUE(a["hours"].is_number());
    EXPECT_TRUE(a["minutes"].is_number());
    // Comes from a fresh client without a session, so the refusal can only be about the name.
    EXPECT_EQ(registerPlayer(*client(), "ann").message(), "UserName already Exists");
    expectLedgerBalances();
}

TEST_P(ServicesTest, SignInChecksThePasswordHashAndGrantsTheWelcomePromoOnce) {
    registerPlayer(*client(), "ann", "hash-of-secret");
    auto c = client();
    // The original_password is right and pass is wrong, and the sign-in fails: pass is the field
    // that decides.
    EXPECT_EQ(
        c->call(kLogin,
                Record{{"userName", "ann"}, {"original_password", "secret"}, {"pass", "wrong"}, {"type", "email"}})
            .message(),
        "Incorrect user name or password");
    // An unknown name gets the very words a wrong password gets, so the answer does not tell which
    // names exist. Keep the two texts equal.
    EXPECT_EQ(c->call(kLogin, Record{{"userName", "nobody"}, {"pass", "hash-of-secret"}}).message(),
              "Incorrect user name or password");
    AmfAnswer ok = c->call(
        kLogin,
        Record{{"userName", "ann"}, {"original_password", "secret"}, {"pass", "hash-of-secret"}, {"type", "email"}});
    EXPECT_EQ(ok.message(), "User name and password correct");
    EXPECT_EQ(ok["userName"], rt::Value("ann"));
    EXPECT_EQ(ok["promo_coins"], rt::Value(1000));
    EXPECT_EQ(ok["total_coins"], rt::Value(6000));
    EXPECT_EQ(ok["reqXp"], rt::Value(100));
    EXPECT_EQ(ok["goldCoins"], rt::Value(0));
    // The second good sign-in reports a promo of 0; the grant belongs to the player, not to the
    // session.
    EXPECT_EQ(c->call(kLogin, Record{{"userName", "ann"}, {"pass", "hash-of-secret"}})["promo_coins"], rt::Value(0));
    expectLedgerBalances();
}

TEST_P(ServicesTest, PasswordsAreStoredOnlyAsASaltedSlowHash) {
    auto c = client();
    registerPlayer(*c, "ann", "hash-of-secret");
    // Sends the plain password as well as the hash, so that both texts have passed through the
    // server before the storage is searched for them.
    c->call(kLogin, Record{{"userName", "ann"}, {"original_password", "plain-secret"}, {"pass", "hash-of-secret"}});
    auto stored = sql("SELECT pass_hash FROM players WHERE name = 'ann'");
    ASSERT_EQ(stored.size(), 1u);
    // rfind with position 0 tries only the start of the text, which makes this a prefix test: the
    // stored value must begin with the Argon2id mark.
    EXPECT_EQ(stored[0].rfind("$argon2id$", 0), 0u);
    EXPECT_TRUE(sql("SELECT name FROM players WHERE pass_hash LIKE '%secret%'").empty());
    // SQLite keeps its data in a file the test can open, so the raw bytes are searched too. That
    // covers columns the query above does not look at.
    if (backend() == "sqlite") {
        std::ifstream f(dir.path() / "server" / "orvanta.db", std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(f)), {});
        EXPECT_EQ(all.find("hash-of-secret"), std::string::npos);
        EXPECT_EQ(all.find("plain-secret"), std::string::npos);
    }
}

TEST_P(ServicesTest, EveryOtherCallNeedsTheSessionOfThePlayerItNames) {
    auto ann = client(), bob = client();
    registerPlayer(*ann, "ann");
    registerPlayer(*bob, "bob");
    AmfAnswer anonymous = client()->call(kLevelUp, Record{{"userName", "ann"}, {"xp", 30}});
    EXPECT_TRUE(anonymous.fault);
    // A fault travels inside the AMF body while HTTP still says 200, so a client has to look at
    // the body and not at the status.
    EXPECT_EQ(anonymous.httpStatus, 200);
    // Bob has a valid session but names ann in the record. The answer must be Forbidden, and ann's
    // balance must not pay for his bet.
    AmfAnswer forged = bob->call(kPlay, Record{{"name", "ann"},
                                               {"game_type", "single"},
                                               {"bet_money", 100},
                                               {"status", "started"},
                                               {"game_id", "solitaire_1_card"}});
    EXPECT_TRUE(forged.fault);
    EXPECT_EQ(rt::to_text(forged["faultCode"]), "Forbidden");
    EXPECT_EQ(coins("ann"), 5000);
    // The same call that failed without a session goes through with ann's own. Only the absence of
    // a fault is asked, because she has not yet earned any xp to be granted.
    EXPECT_FALSE(ann->call(kLevelUp, Record{{"userName", "ann"}, {"xp", 30}}).fault);
}

// Traces one allowance through the test. The first win earns 30 and one claim spends it; three
// more wins earn 90, and three claims bring xp to 120, past the 100 needed for level 2, with 10
// gold. The next threshold is 300.
TEST_P(ServicesTest, LevelUpGrantsOnlyWhatSettledRoundsEarnedAndRaisesLevelsWithGold) {
    auto c = client();
    registerPlayer(*c, "ann");
    auto level_up = [&](rt::Value xp) { return c->call(kLevelUp, Record{{"userName", "ann"}, {"xp", xp}}); };
    EXPECT_EQ(level_up(30).message(), "0");  // nothing played yet
    playSolitaire(*c, "ann", "complete");    // earns 30
    AmfAnswer a = level_up(30);
    EXPECT_TRUE(rt::message_is(a["message"], "1"));
    EXPECT_EQ(a["xp"], rt::Value(30));
    EXPECT_EQ(a["level"], rt::Value(1));
    EXPECT_EQ(a["reqXp"], rt::Value(100));
    EXPECT_EQ(level_up(30).message(), "0");  // the round's award is spent
    for (int i = 0; i < 3; ++i) playSolitaire(*c, "ann", "complete");
    // The amount is sent as text here and must count like the number 30. Only the last of the
    // three answers is kept, and it carries the totals checked below.
    for (int i = 0; i < 3; ++i) a = level_up("30");
    EXPECT_EQ(a["xp"], rt::Value(120));
    EXPECT_EQ(a["level"], rt::Value(2));
    EXPECT_EQ(a["reqXp"], rt::Value(300));
    EXPECT_EQ(a["goldCoins"], rt::Value(10));
    playSolitaire(*c, "ann", "incomplete");         // earns 10
    // Asks for 40 when just 10 is left from the incomplete round: the grant is cut to the
    // remainder, 120 + 10 = 130, and not refused.
    EXPECT_EQ(level_up(40)["xp"], rt::Value(130));  // asking more grants what is left
    for (rt::Value bad : {rt::Value(500), rt::Value(-10), rt::Value("lots"), rt::Value(2.5)})
        EXPECT_EQ(level_up(bad).message(), "0") << rt::to_text(bad);
}

TEST_P(ServicesTest, EachGameGrantsItsAwardWhenItSettles) {
    auto c = client();
    registerPlayer(*c, "ann");
    auto allowance = [&] {
        auto r = sql("SELECT amount FROM xp_allowance a JOIN players p ON p.id = a.player_id WHERE p.name = 'ann'");
        // A player who has not settled anything may have no row yet; that counts as an allowance
        // of 0.
        return r.empty() ? 0 : std::stoll(r[0]);
    };
    struct Case {
        const char* what;
        std::function<void()> settle;
        // The xp this one case adds, not the running total.
        std::int64_t earned;
    };
    // Stakes on the side the deal makes win and on the other one.
    auto andar_bahar = [&](int on_winner, int on_loser) {
        AmfAnswer g = c->call(kAbStart, Record{{"userName", "ann"}});
        std::string id = rt::to_text(g["manpattanGameId"]), seed = dealSeed(id);
        // The seed decides the winner, so the round is first worked out with no stakes just to
        // learn which side that is.
        bool bahar = honest_round(id, seed, 1, 0, 0).baharWon;
        // The stakes go in as Andar, then Bahar. With 300 on the winner and 200 on the loser and
        // Bahar winning, that is 200 on Andar and 300 on Bahar, so a case means the same whichever
        // way the deal falls.
        AbReports r = honest_round(id, seed, 1, bahar ? on_loser : on_winner, bahar ? on_winner : on_loser);
        ASSERT_EQ(c->call(kAbDeal, r.joker).message(), "1");
        ASSERT_EQ(c->call(kAbDeal, r.win).message(), "1");
    };
    // Gives each hand its own id; a hand is settled once, so a repeated id would earn nothing the
    // second time.
    int hands = 0;
    // Follows one hand in its order: the app's bet, the stake the room server takes, the dealer's
    // report that settles it, and the app's acknowledgement. The stake must come before the
    // report, since a hand without one is refused.
    auto blackjack = [&](int win) {
        rt::Value id = c->call(kBlackjack, Record{{"userName", "ann"}, {"bet", 100}, {"type", "bet"}})["blackjackGameId"];
        std::string hand = "h" + std::to_string(++hands);
        ASSERT_EQ(post_stake(server->baseUrl(), "ann", hand, "bet", 100), 200);
        ASSERT_EQ(post_hand_report(server->baseUrl(), hand_json("ann", hand, 100, 100, win, win ? "returned" : "lost")),
                  200);
        ASSERT_EQ(c->call(kBlackjack, Record{{"userName", "ann"}, {"blackjackGameId", id}, {"type", "win"},
                                             {"winMoney", win}})
                      .message(),
                  "1");
    };
    // A win is worth 30 and a loss 10, and Andar Bahar adds them up when both sides are staked:
    // 300 against 200 earns 30 + 10 = 40. Equal stakes of 200 cancel out and earn just 10, so
    // covering both sides evenly is no way to gather xp.
    const Case cases[] = {
        {"solitaire complete", [&] { playSolitaire(*c, "ann", "complete"); }, 30},
        {"solitaire incomplete", [&] { playSolitaire(*c, "ann", "incomplete"); }, 10},
        {"andar bahar one side won, other lost", [&] { andar_bahar(300, 200); }, 40},
        {"andar bahar only the winning side", [&] { andar_bahar(300, 0); }, 30},
        {"andar bahar only the losing side", [&] { andar_bahar(0, 200); }, 10},
        {"andar bahar hedged in full: nothing at risk", [&] { andar_bahar(200, 200); }, 10},
        {"blackjack won", [&] { blackjack(200); }, 30},
        {"blackjack lost", [&] { blackjack(0); }, 10},
    };
    for (const Case& k : cases) {
        // One player goes through all the cases and claims nothing, so the allowance keeps
        // growing. Only the difference belongs to the case at hand.
        std::int64_t before = allowance();
        k.settle();
        EXPECT_EQ(allowance() - before, k.earned) << k.what;
    }
}

TEST_P(ServicesTest, AndarBaharPaysTheOperatorsPayoutTableWhateverTheAppReckons) {
    server.reset();
    // The pairs are numerator and denominator of the winnings, Andar first and then Bahar. The old
    // server is stopped before this and a new one started after it, since the config is handed
    // over at the start.
    config.payouts.andarBahar = {{3, 4}, {9, 10}};
    server = start_web_host(config);
    auto c = client();
    registerPlayer(*c, "ann");
    AmfAnswer g = c->call(kAbStart, Record{{"userName", "ann"}});
    std::string id = rt::to_text(g["manpattanGameId"]), seed = dealSeed(id);
    std::int64_t expected = 5000;
    bool andarWon = false, baharWon = false;
    // One seed serves all the rounds, the round number giving each its own deck. The loop runs
    // until both sides have won once, because a single winner would leave half of the table
    // untried; 40 is the limit on the search.
    for (int round = 1; round <= 40 && !(andarWon && baharWon); ++round) {
        // The app's report claims even money; the host pays 3:4 on Andar, 9:10 on Bahar.
        AbReports r = honest_round(id, seed, round, 400, 200);
        ASSERT_EQ(c->call(kAbDeal, r.joker).message(), "1");
        ASSERT_EQ(c->call(kAbDeal, r.win).message(), "1");
        // Both stakes, 600 in all, are taken. If Andar wins, its 400 comes back with 3/4 of it,
        // 300, a net gain of 100; if Bahar wins, its 200 comes back with 9/10 of it, 180, a net
        // loss of 220.
        expected += -600 + (r.baharWon ? 200 + 180 : 400 + 300);
        EXPECT_EQ(coins("ann"), expected) << "round " << round << (r.baharWon ? ", Bahar won" : ", Andar won");
        (r.baharWon ? baharWon : andarWon) = true;
    }
    // Fails if the loop ended on its limit with one side's payout still untried.
    EXPECT_TRUE(andarWon && baharWon);
    expectLedgerBalances();
}

TEST_P(ServicesTest, SolitaireRoundTakesTheBetAndPaysTheResultOnce) {
    auto c = client();
    registerPlayer(*c, "ann");
    Record start{{"name", "ann"},
                 {"game_type", "single"},
                 {"bet_money", 6000},
                 {"status", "started"},
                 {"game_id", "solitaire_1_card"}};
    // 6000 is more than the 5000 a new player has. The refused bet takes nothing, as the balance
    // after the next one shows: 5000 - 1000 = 4000.
    EXPECT_EQ(c->call(kPlay, start).message(), "You Dont Have Enough Coins To Bet");
    start.set("bet_money", 1000);
    AmfAnswer s = c->call(kPlay, start);
    EXPECT_EQ(s.message(), "solitaire_1_card Successfully Started");
    std::string round = rt::to_text(s["roundId"]);
    EXPECT_EQ(coins("ann"), 4000);
    // A second round, of the other kind, starts while the first is still open, and its stake of
    // 1000 is taken as well.
    start.set("game_id", "solitaire_3_card");
    EXPECT_EQ(c->call(kPlay, start).message(), "solitaire_3_card Successfully Started");

    Record piles{{"foundation1", "1HEART"}, {"foundation2", "0"}, {"foundation3", "0"},
                 {"foundation4", "0"},      {"openCard", 9},      {"roundId", round},
                 {"name", "ann"},           {"moves", 4},         {"time", 9}};
    EXPECT_EQ(c->call(kPiles, piles).message(), "Piles Successfully Updated");
    // The same piles under an unknown round id: the update must report that it found nothing to
    // change and not claim success.
    piles.set("roundId", "no-such-round");
    EXPECT_EQ(c->call(kPiles, piles).message(), "Piles Not Updated");

    // Two stakes of 1000 are gone and nothing else; saving piles moves no coins.
    EXPECT_EQ(coins("ann"), 3000);
    expectLedgerBalances();
}

// Adds rounds with known deals to the service helpers. Its tests call newPlayer first, as start
// and report both act for the player named in who.
class SolitaireSettlement : public ServicesTest {
protected:
    /// Starts a draw-1 round of 1000 on `deal` and gives its round id.
    std::string start(AmfClient& c, const WonDeal& deal) {
        fixedSeed = deal.seed;
        AmfAnswer s = c.call(kPlay, Record{{"name", who},
                                           {"game_type", "single"},
                                           {"bet_money", 1000},
                                           {"status", "started"},
                                           {"game_id", "solitaire_1_card"}});
        // EXPECT and not ASSERT, because this function returns a value.
        EXPECT_FALSE(s.body.as_record().has("roundSeed"));  // the deal stays on the host
        std::string round = rt::to_text(s["roundId"]);
        // The whole winning log is revealed right away, before the caller moves the clock. The
        // cases therefore differ only in what they report and when.
        reveal_each_step(deal.log, [&](const std::string& shown) {
            EXPECT_EQ(c.call(kReveal, Record{{"name", who}, {"roundId", round}, {"round_moves", shown}}).message(),
                      "Cards Revealed");
        });
        return round;
    }
    // Builds a claim of victory whatever the moves say. The minutes and the bonus are what the app
    // asserts, and the tests set them against what the host works out for itself.
    Record report(const std::string& round, const std::string& moves, int minutes, int bonus) {
        return Record{{"name", who},       {"game_type", "single"},  {"status", "complete"},
                      {"game_id", "solitaire_1_card"}, {"roundId", round}, {"time_finish", minutes},
                      {"bonus_status", bonus}, {"moves", "87"},        {"round_moves", moves}};
    }
    /// Each case plays as a new player on the same storage.
    std::unique_ptr<AmfClient> newPlayer() {
        // A new name for each case gives it a full purse of 5000, so the expected balances do not
        // depend on the cases run before it.
        who = "ann" + std::to_string(++players);
        auto c = client();
        registerPlayer(*c, who);
        return c;
    }
    // The player the next start or report speaks for; newPlayer replaces it.
    std::string who;
    // Only grows within a test, which keeps names apart on the storage its cases share.
    int players = 0;
};

TEST_P(SolitaireSettlement, ARealRoundIsPaidOnceByTheHostsClock) {
    auto c = newPlayer();
    WonDeal deal = won_deal();
    std::string round = start(*c, deal);
    clockOffset += 140;  // 8:20 left by the host's clock: 8 minutes, fewer than claimed
    // The app claims 10 minutes left, but the host pays for the 8 it measured. At a tenth of the
    // stake per minute that is 800 and not 1000.
    AmfAnswer r = c->call(kComplete, report(round, deal.log, 10, 0));
    EXPECT_EQ(r.message(), "solitaire_gamePlayComplete");
    EXPECT_EQ(r["winningCoins"], rt::Value(2000));
    EXPECT_EQ(r["timeBonus"], rt::Value(800));
    EXPECT_EQ(r["bonus"], rt::Value(0));
    // 5000 less the stake of 1000, plus the win of 2000 and the time bonus of 800, makes 6800.
    EXPECT_EQ(coins(who), 4000 + 2800);
    // The very same report once more: the round is closed by its payment, so it is no longer found
    // and nothing is paid twice.
    EXPECT_EQ(c->call(kComplete, report(round, deal.log, 10, 0)).message(), "Round Not Found");
    expectLedgerBalances();
}

TEST_P(SolitaireSettlement, ARoundIsPaidByTheOperatorsPayoutTable) {
    server.reset();
    // The first pair multiplies the stake for a win and the second is paid per minute left: 1000
    // at 3/2 is 1500, and 8 minutes at 1/20 of 1000 is 400. The third does not enter these sums,
    // as this deal opens no bonus game.
    config.payouts.solitaire = {{3, 2}, {1, 20}, {1, 1}};
    server = start_web_host(config);
    auto c = newPlayer();
    WonDeal deal = won_deal();
    std::string round = start(*c, deal);
    clockOffset += 140;  // 8 minutes left
    AmfAnswer r = c->call(kComplete, report(round, deal.log, 10, 0));
    EXPECT_EQ(r["winningCoins"], rt::Value(1500));
    EXPECT_EQ(r["timeBonus"], rt::Value(400));
    EXPECT_EQ(coins(who), 4000 + 1900);
    expectLedgerBalances();
}

TEST_P(SolitaireSettlement, TheHostsClockGrantsOnePauseHoweverOftenTheStarIsLaidBare) {
    // A copy, because the log is edited below while the found deal is shared by the whole process.
    WonDeal deal = won_bonus_deal();
    // Uncovered, picked, undone and uncovered again: "... M b ..." becomes "... M b u M ...".
    std::size_t pick = deal.log.find(" b");
    ASSERT_NE(pick, std::string::npos);
    // Finds the space in front of the move that comes just before the pick. There is none if that
    // move opens the log, and the next line allows for it.
    std::size_t move = deal.log.rfind(' ', pick - 1);
    // In "x M b y" the pick is at 3 and the earlier space at 1, so one character from position 2
    // gives "M". With no earlier space, move + 1 wraps round to 0 and the length is simply pick.
    std::string exposing = deal.log.substr(move == std::string::npos ? 0 : move + 1, pick - (move + 1));
    // Goes in behind " b", two characters on, turning "x M b y" into "x M b u M y". The rest of
    // the log still fits, since the board stands as it did before the insertion.
    deal.log.insert(pick + 2, " u " + exposing);
    // The edited log is replayed here first. If the edit had broken it, the host would refuse the
    // round for that, and the test would say nothing about pauses. The replay also shows that
    // laying the star bare twice still counts as one bonus game.
    solitaire::ReplayResult replay = solitaire::replay_round(deal.seed, 1, deal.log);
    ASSERT_TRUE(replay.valid) << replay.error;
    ASSERT_TRUE(replay.complete);
    EXPECT_EQ(replay.bonusGames, 1);

    auto c = newPlayer();
    std::string round = start(*c, deal);
    clockOffset += 200;  // 6:40 left and one 30-s pause: 7:10, 7 minutes (two pauses would give 8)
    // The bonus is claimed only if the replay won it; claiming one that was not won gets the whole
    // round refused.
    AmfAnswer r = c->call(kComplete, report(round, deal.log, 10, replay.bonusWon ? 1 : 0));
    ASSERT_EQ(r.message(), "solitaire_gamePlayComplete") << rt::to_text(r["reason"]);
    EXPECT_EQ(r["winningCoins"], rt::Value(2000));
    // Seven minutes at 100 each. A second pause for the second uncovering would show up here as
    // 800.
    EXPECT_EQ(r["timeBonus"], rt::Value(700));
    EXPECT_EQ(r["bonus"], rt::Value(replay.bonusWon ? 1000 : 0));
}

TEST_P(SolitaireSettlement, ReportsTheReplayContradictsAreRefusedAndRecorded) {
    WonDeal deal = won_deal();
    // Cuts at the first space from position 40 on, so the last move kept is whole. The part should
    // be refused for being unfinished, not for a broken word.
    std::string firstMoves = deal.log.substr(0, deal.log.find(' ', 40));
    struct Case {
        const char* what;
        std::string moves;
        int bonus;
        // How long the host's clock runs between the start and the report; 3 is too short for the
        // full log, 200 is enough.
        std::int64_t seconds;
        const char* because = "";  ///< how the recorded reason starts
    } cases[] = {
        {"complete after a few moves", firstMoves, 0, 200},
        {"complete with no moves at all", "", 0, 200},
        {"a bonus game never won", deal.log, 1, 200},
        {"an impossible move", "1a 1a " + deal.log, 0, 200},
        {"faster than the table allows", deal.log, 0, 3},
        {"a red card onto a red pile", model::with_illegal_move(deal.seed, 1, deal.log, model::Verdict::PileSameColour),
         0, 200, "the moves do not replay"},
    };
    for (const auto& k : cases) {
        auto c = newPlayer();
        std::string round = start(*c, deal);
        clockOffset += k.seconds;
        AmfAnswer r = c->call(kComplete, report(round, k.moves, 9, k.bonus));
        EXPECT_EQ(r.message(), "Round Refused") << k.what;
        // An empty prefix fits any reason, so only the case that names one pins its wording; the
        // others just have to be refused.
        EXPECT_TRUE(rt::to_text(r["reason"]).starts_with(k.because)) << k.what << ": " << rt::to_text(r["reason"]);
        // A refused round keeps its stake: 5000 - 1000, with nothing paid back.
        EXPECT_EQ(coins(who), 4000) << k.what;
        EXPECT_EQ(sql("SELECT state FROM rounds WHERE id = '" + round + "'"), std::vector<std::string>{"refused"})
            << k.what;
        // The reason kept with the round must be the one the player was told, so that the record
        // can be matched to a complaint.
        EXPECT_EQ(sql("SELECT verdict FROM solitaire_rounds WHERE round_id = '" + round + "'"),
                  std::vector<std::string>{rt::to_text(r["reason"])})
            << k.what;
        // Now the true winning log is sent for the same round. The refusal has closed it, so a
        // player cannot try claims until one is paid.
        EXPECT_EQ(c->call(kComplete, report(round, deal.log, 9, 0)).message(), "Round Not Found") << k.what;
    }
}

TEST_P(ServicesTest, AnIncompleteDealPaysNothing) {
    auto c = client();
    registerPlayer(*c, "ann");
    // The stake comes as text and is taken as 500, leaving 4500.
    AmfAnswer s = c->call(kPlay, Record{{"name", "ann"}, {"bet_money", "500"}, {"game_id", "solitaire_3_card"}});
    // Claims a bonus on a round reported as incomplete. Neither a win nor the bonus is paid, so
    // the total stays at 4500.
    AmfAnswer r = c->call(kComplete, Record{{"name", "ann"},
                                            {"status", "incomplete"},
                                            {"game_id", "solitaire_3_card"},
                                            {"roundId", s["roundId"]},
                                            {"time_finish", 0},
                                            {"bonus_status", 1}});
    EXPECT_EQ(r["winningCoins"], rt::Value(0));
    EXPECT_EQ(r["bonus"], rt::Value(0));
    EXPECT_EQ(r["totalCoins"], rt::Value(4500));
}

TEST_P(ServicesTest, DailyBonusIsCollectedOncePerDay) {
    auto c = client();
    registerPlayer(*c, "ann");
    // A new player is on day 1, so asking for day 3 must not skip ahead to that day's bonus.
    EXPECT_EQ(c->call(kBonus, Record{{"userName", "ann"}, {"day", 3}}).message(), "Bonus Not Due");
    AmfAnswer a = c->call(kBonus, Record{{"userName", "ann"}, {"day", 1}});
    EXPECT_EQ(a.message(), "Successfully Updated");
    EXPECT_TRUE(a["hours"].is_number());
    EXPECT_EQ(coins("ann"), 5500);
    // Asked again with the clock unmoved: refused, and the balance stays at 5000 + 500.
    EXPECT_EQ(c->call(kBonus, Record{{"userName", "ann"}, {"day", 1}}).message(), "Bonus Not Due");
    EXPECT_EQ(coins("ann"), 5500);
}

TEST_P(ServicesTest, LeaderBoardListsPlayersByCoins) {
    auto a = client(), b = client();
    registerPlayer(*a, "ann");
    registerPlayer(*b, "bob");
    // The promo puts bob ahead of ann, who registered first and comes first by name. Only sorting
    // by coins can put him on top.
    b->call(kLogin, Record{{"userName", "bob"}, {"pass", "5f4dcc3b5aa765d61d8327deb882cf99"}});  // promo: bob 6000
    AmfAnswer board = a->call(kBoard, Record{{"message", "Give LeaderBoard Details"}});
    EXPECT_EQ(board.message(), "LeaderBoard Details");
    ASSERT_TRUE(board["details"].is_list());
    const auto& rows = board["details"].as_list();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["userName"], rt::Value("bob"));
    EXPECT_EQ(rows[0]["totalCoins"], rt::Value(6000));
    EXPECT_EQ(rows[1]["userName"], rt::Value("ann"));
}

TEST_P(ServicesTest, AndarBaharDealsOnceTheStakesAreInAndPaysOnlyWhatTheReplayedRoundAwards) {
    auto c = client();
    registerPlayer(*c, "ann");
    AmfAnswer g = c->call(
        kAbStart,
        Record{{"userName", "ann"}, {"message", "Give Round Id"}, {"gameName", "andharBahar"}, {"gameType", "multi"}});
    std::string id = rt::to_text(g["manpattanGameId"]), seed = dealSeed(id);
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(rules::andar_bahar::is_seed(seed)) << seed;
    AbReports r = honest_round(id, seed, 1, 300, 200);
    // The stakes on the winning and losing sides: 200 and 300 if Bahar won, 300 and 200 if Andar
    // did.
    const int won = r.baharWon ? 200 : 300, lost = r.baharWon ? 300 : 200;
    // Counts the refusals kept on record. Reports that are accepted, or answered again with the
    // same result, must not raise it.
    auto refusals = [&] { return sql("SELECT reason FROM refused_reports").size(); };

    Record no_round = r.joker;
    // The round number is set to null, so the report cannot be tied to a deal and is refused
    // before a stake is taken.
    no_round.set("round", rt::Value());
    EXPECT_EQ(c->call(kAbDeal, no_round).message(), "0");
    EXPECT_EQ(refusals(), 1u);
    EXPECT_EQ(coins("ann"), 5000);

    // The stakes taken, the answer deals the round: the joker, then the sides' cards.
    AmfAnswer dealt = c->call(kAbDeal, r.joker);
    EXPECT_EQ(dealt.message(), "1");
    EXPECT_EQ(coins("ann"), 4500);
    EXPECT_EQ(dealt["joker"], r.win.get("joker"));
    // Works out the deal here from the seed and the round number, so the host's cards are compared
    // with the rules and not with its own answer.
    rules::andar_bahar::Deal deal = rules::andar_bahar::play_out(rules::andar_bahar::round_deck(seed, 1));
    rt::List cards;
    for (const auto& card : deal.dealt()) cards.push_back(card);
    EXPECT_EQ(dealt["cards"], rt::Value(cards));
    // The same report again (its answer lost in a blink): the same deal, nothing taken twice.
    AmfAnswer again = c->call(kAbDeal, r.joker);
    EXPECT_EQ(again.message(), "1");
    EXPECT_EQ(again["cards"], rt::Value(cards));
    EXPECT_EQ(coins("ann"), 4500);
    Record other_stakes = r.joker;
    // The total is still 500 and matches its parts; only the split differs. The refusal can
    // therefore only come from the round having been dealt on other stakes.
    other_stakes.set("andarBahar", "Andar-100~Bahar-400").set("totalBet", 500);
    EXPECT_EQ(c->call(kAbDeal, other_stakes).message(), "0");  // a round is dealt once
    EXPECT_EQ(coins("ann"), 4500);
    // Forged wins: the other side, more than the stake, cards the deal did not deal (a minute
    // on, so that the player's quota of kept refusals has room for all three).
    clockOffset += 60;
    Record other_side = r.win;
    // Claims double the losing stake. If Bahar won with 200, the claim is 600 where 400 is due.
    other_side.set("winAmount", 2 * lost);
    Record too_much = r.win;
    too_much.set("winAmount", 10000);
    Record other_cards = r.win;
    other_cards.set("andarCards", rt::List{"h1"}).set("baharCards", rt::List{});
    for (const Record* forged : {&other_side, &too_much, &other_cards})
        EXPECT_EQ(c->call(kAbDeal, *forged).message(), "0");
    // One report without a round, one with changed stakes and three false wins make five.
    EXPECT_EQ(refusals(), 5u);
    EXPECT_EQ(coins("ann"), 4500);

    EXPECT_EQ(c->call(kAbDeal, r.win).message(), "1");
    // An even-money win pays back twice the winning stake; the other stake went when the round was
    // dealt.
    EXPECT_EQ(coins("ann"), 4500 + 2 * won);
    // Settled once: the same report again hears the settlement and is not paid again; one
    // that claims another settlement of it is refused.
    EXPECT_EQ(c->call(kAbDeal, r.win).message(), "1");
    // A different claim on the settled round is refused, while the identical one above is merely
    // answered again.
    EXPECT_EQ(c->call(kAbDeal, too_much).message(), "0");
    EXPECT_EQ(c->call(kAbDeal, r.joker).message(), "0");  // a round is dealt once
    EXPECT_EQ(coins("ann"), 4500 + 2 * won);

    // The next round of the same game has its own deck from the same seed.
    AbReports next = honest_round(id, seed, 2, 6000, 0);
    // The player has at most 4500 + 600 = 5100 here, so 6000 cannot be covered. This answer is 2,
    // not the 0 given to refused reports.
    EXPECT_EQ(c->call(kAbDeal, next.joker).message(), "2");
    next = honest_round(id, seed, 2, 100, 0);
    next.joker.set("totalBet", 900);
    EXPECT_EQ(c->call(kAbDeal, next.joker).message(), "2");  // the total must match the stakes
    // Built afresh, because the total in the earlier copy was altered.
    next = honest_round(id, seed, 2, 100, 0);
    EXPECT_EQ(c->call(kAbDeal, next.joker).message(), "1");
    EXPECT_EQ(c->call(kAbDeal, next.win).message(), "1");
    // The 100 on Andar is taken in either case; 200 comes back if Andar wins and nothing if Bahar
    // does.
    EXPECT_EQ(coins("ann"), 4500 + 2 * won - 100 + (next.baharWon ? 0 : 200));
    expectLedgerBalances();
}

TEST_P(ServicesTest, BlackjackMoneyMovesOnlyByTheRoomServerAndTheAppsReportsAcknowledge) {
    auto c = client();
    registerPlayer(*c, "ann");
    // The bet is checked against the balance even though the app's call does not take the stake
    // itself.
    EXPECT_EQ(c->call(kBlackjack, Record{{"userName", "ann"}, {"bet", 9000}, {"type", "bet"}, {"gameName", "blackjack"},
                                         {"gameType", "multi"}})
                  .message(),
              "You Dont Have Enough Coins To Bet");
    AmfAnswer bet = c->call(kBlackjack, Record{{"userName", "ann"}, {"bet", 100}, {"type", "bet"},
                                               {"gameName", "blackjack"}, {"gameType", "multi"}});
    EXPECT_EQ(bet.message(), "Successfully Inserted");
    EXPECT_EQ(rt::to_int(bet["total_coins"]), 5000);  // acknowledged: the table takes the stake
    rt::Value id = bet["blackjackGameId"];
    // The hand: doubled (200 staked) and won, 400 returned; the app claims more, and twice.
    ASSERT_EQ(post_stake(server->baseUrl(), "ann", "T1-1-1", "bet", 100), 200);
    ASSERT_EQ(post_stake(server->baseUrl(), "ann", "T1-1-1", "double", 100), 200);
    EXPECT_EQ(coins("ann"), 4800);
    ASSERT_EQ(post_hand_report(server->baseUrl(), hand_json("ann", "T1-1-1", 100, 200, 400)), 200);
    // The claim of 5000 is ignored both times. The answer gives the balance the room server's
    // messages made: 5000 - 200 + 400 = 5200.
    for (int i = 0; i < 2; ++i) {
        AmfAnswer win = c->call(kBlackjack, Record{{"userName", "ann"}, {"blackjackGameId", id}, {"type", "win"},
                                                   {"winMoney", 5000}});
        EXPECT_EQ(win.message(), "1");
        EXPECT_EQ(rt::to_int(win["total_coins"]), 5200);
    }
    EXPECT_EQ(coins("ann"), 5000 - 200 + 400);
    expectLedgerBalances();
}

TEST_P(ServicesTest, AHandIsSettledOnlyAgainstTheStakesTakenForIt) {
    auto c = client();
    registerPlayer(*c, "ann");
    // These reports are well formed but disagree with the stakes on record, hence 422; a malformed
    // one gets 400.
    struct Case {
        const char* what;
        std::string body;
        int status;
    } cases[] = {
        {"no stake taken", hand_json("ann", "n1", 100, 100, 200), 422},
        {"more staked than taken", hand_json("ann", "s1", 100, 200, 400), 422},
        {"more returned than a hand can", hand_json("ann", "s1", 100, 100, 201), 422},
        {"no such player", hand_json("nobody", "s1", 100, 100, 200), 422},
    };
    // Taken before the cases run, so that s1 has exactly 100 behind it: a report of 200 staked is
    // too much, and a return of 201 is one more than double the stake.
    ASSERT_EQ(post_stake(server->baseUrl(), "ann", "s1", "bet", 100), 200);
    for (const auto& k : cases) EXPECT_EQ(post_hand_report(server->baseUrl(), k.body), k.status) << k.what;
    // Extra stakes must be what the bet makes them, once each.
    EXPECT_EQ(post_stake(server->baseUrl(), "ann", "s1", "double", 300), 422);
    // Insurance equal to the bet is refused; half the bet, 50 on 100, is what another test sees
    // accepted.
    EXPECT_EQ(post_stake(server->baseUrl(), "ann", "s1", "insurance", 100), 422);
    // The bet of this hand already stands at 100, and a second one of another amount must not
    // replace it or add to it.
    EXPECT_EQ(post_stake(server->baseUrl(), "ann", "s1", "bet", 200), 422);
    EXPECT_EQ(post_stake(server->baseUrl(), "ann", "s9", "split", 100), 422);  // no bet behind it
    // Just the one accepted stake is gone; the four refused ones took nothing.
    EXPECT_EQ(coins("ann"), 4900);
    // A void returns what was taken, once; the hand is closed for further stakes.
    EXPECT_EQ(post_hand_report(server->baseUrl(), hand_json("ann", "s1", 100, 0, 0, "void")), 200);
    // The repeat is answered 200 like the first, so the sender can stop sending, but the 100 goes
    // back only once.
    EXPECT_EQ(post_hand_report(server->baseUrl(), hand_json("ann", "s1", 100, 0, 0, "void")), 200);
    EXPECT_EQ(post_stake(server->baseUrl(), "ann", "s1", "double", 100), 422);
    EXPECT_EQ(coins("ann"), 5000);
    expectLedgerBalances();
}

TEST_P(ServicesTest, AStakeTheTableWithdrewGoesBackWhateverBecameOfTheHand) {
    auto c = client();
    registerPlayer(*c, "ann");
    struct Case {
        const char* outcome;
        int returned;  // what the hand played without its double returned
        // False for the case where the table withdraws a double the host did not take; nothing may
        // be given back for it.
        bool doubleTaken;
    } cases[] = {{"returned", 200, true}, {"lost", 0, true}, {"forfeited", 0, true}, {"returned", 200, false}};
    int n = 0;
    std::int64_t balance = 5000;
    for (const auto& k : cases) {
        std::string hand = "w" + std::to_string(++n);
        SCOPED_TRACE(hand);
        ASSERT_EQ(post_stake(server->baseUrl(), "ann", hand, "bet", 100), 200);
        if (k.doubleTaken) ASSERT_EQ(post_stake(server->baseUrl(), "ann", hand, "double", 100), 200);
        // The report counts only the 100 that stayed in play and lists the double as withdrawn, so
        // a double that was taken is returned on top of the hand's result.
        EXPECT_EQ(post_hand_report(server->baseUrl(),
                                   withdrawing(hand_json("ann", hand, 100, 100, k.returned, k.outcome), "[\"double\"]")),
                  200);
        // The double cancels out, so only the bet counts. In the first case 5000 - 100 - 100 + 200
        // + 100 = 5100, and the balance then runs on through 5000 and 4900 to 5000.
        balance += k.returned - 100;
        EXPECT_EQ(coins("ann"), balance);
    }
    expectLedgerBalances();
}

TEST_P(ServicesTest, ARoomTicketIsSignedForTheSessionsOwnPlayerOnly) {
    auto c = client();
    registerPlayer(*c, "ann");
    auto other = client();
    registerPlayer(*other, "bob");
    AmfAnswer t = c->call("palvena/palvena_blackjack/roomTicket", Record{{"userName", "ann"}});
    ASSERT_EQ(t.message(), "1");
    std::string ticket = rt::to_text(t["ticket"]);
    // Tickets are measured by their own clock, so the fixture's clockOffset is not used here.
    std::int64_t now = rooms::ticket_clock_now();
    EXPECT_EQ(rooms::check_room_ticket(kTestRoomsKey, ticket, "ann", now), rooms::TicketCheck::Valid);
    // The ticket is genuine but is shown under another name, and the check calls it forged: the
    // name is part of what was signed.
    EXPECT_EQ(rooms::check_room_ticket(kTestRoomsKey, ticket, "bob", now), rooms::TicketCheck::Forged);
    EXPECT_EQ(rooms::check_room_ticket(kTestRoomsKey, ticket, "ann", now + rooms::kTicketSeconds + 1),
              rooms::TicketCheck::Expired);
    // Another session cannot have one made for ann.
    EXPECT_TRUE(other->call("palvena/palvena_blackjack/roomTicket", Record{{"userName", "ann"}}).fault);
}

TEST_P(ServicesTest, HandReportsNeedTheSharedKeyAndAWellFormedBody) {
    auto c = client();
    registerPlayer(*c, "ann");
    // Splits the answers by cause: 401 when the signature does not fit the shared key, 400 when
    // the signature fits but the body does not make sense.
    struct Case {
        const char* what;
        std::string body, key;
        int status;
    } cases[] = {
        {"forged signature", hand_json("ann", "f1", 100, 100, 800), "not-the-key", 401},
        {"not JSON", "{hands", kTestRoomsKey, 400},
        {"negative return", hand_json("ann", "f2", 100, 100, -5), kTestRoomsKey, 400},
        {"stake below the bet", hand_json("ann", "f3", 100, 50, 0), kTestRoomsKey, 400},
        {"the bet withdrawn", withdrawing(hand_json("ann", "f5", 100, 100, 0, "lost"), "[\"bet\"]"), kTestRoomsKey, 400},
        {"a step withdrawn twice", withdrawing(hand_json("ann", "f6", 100, 100, 0, "lost"), "[\"double\",\"double\"]"),
         kTestRoomsKey, 400},
        {"withdrawn not a list", withdrawing(hand_json("ann", "f7", 100, 100, 0, "lost"), "\"double\""), kTestRoomsKey,
         400},
    };
    for (const auto& k : cases) EXPECT_EQ(post_hand_report(server->baseUrl(), k.body, k.key), k.status) << k.what;
    EXPECT_EQ(post_stake(server->baseUrl(), "ann", "f4", "bet", 100, "not-the-key"), 401);
    EXPECT_EQ(coins("ann"), 5000);
    // None of these reports may leave a row behind; a refused hand is not half recorded.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM dealer_hands").front(), "0");
}

TEST_P(ServicesTest, ASurrenderIsSettledByTheDealersReportAlone) {
    auto c = client();
    registerPlayer(*c, "ann");
    ASSERT_EQ(post_stake(server->baseUrl(), "ann", "s1", "bet", 100), 200);
    // Half of the bet comes back, 5000 - 100 + 50 = 4950, without any call from the app. The
    // report sent again must leave it there.
    ASSERT_EQ(post_hand_report(server->baseUrl(), hand_json("ann", "s1", 100, 100, 50, "surrendered")), 200);
    ASSERT_EQ(post_hand_report(server->baseUrl(), hand_json("ann", "s1", 100, 100, 50, "surrendered")), 200);  // replay
    EXPECT_EQ(coins("ann"), 4950);
    expectLedgerBalances();
}

TEST_P(ServicesTest, AHandReportSentAgainTakesAndPaysNothingMore) {
    // The room server resends a report it got no answer to, also after the hand was claimed.
    struct Case {
        const char* what;
        // The staked figure is the bet plus its extra stake. In the insured case the 250 returned
        // is the pushed bet of 100 and 150 from the insurance, itself the 50 staked and 100 won.
        int staked, returned, insurance;
        std::int64_t coins, xp;  // after the bet, the claim and every replay
    } cases[] = {
        {"doubled and won", 200, 400, 0, 5000 - 200 + 400, 30},
        {"insured, and pushed against a dealer blackjack", 150, 250, 150, 5000 - 150 + 250, 30},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        std::string name = "p" + std::to_string(++n);
        auto c = client();
        registerPlayer(*c, name);
        rt::Value id = c->call(kBlackjack, Record{{"userName", name}, {"bet", 100}, {"type", "bet"}})["blackjackGameId"];
        std::string hand = "r" + std::to_string(n);
        ASSERT_EQ(post_stake(server->baseUrl(), name, hand, "bet", 100), 200);
        // What goes beyond the bet of 100 is the extra stake: 200 - 100 for the double, 150 - 100
        // for the insurance.
        ASSERT_EQ(post_stake(server->baseUrl(), name, hand, k.insurance ? "insurance" : "double", k.staked - 100), 200);
        std::string body = "{\"hands\":[{\"player\":\"" + name + "\",\"hand\":\"r" + std::to_string(n) +
                           "\",\"room\":\"T1\",\"bet\":100,\"staked\":" + std::to_string(k.staked) +
                           ",\"returned\":" + std::to_string(k.returned) + ",\"insurance\":" +
                           std::to_string(k.insurance) + ",\"outcome\":\"returned\"}]}";
        ASSERT_EQ(post_hand_report(server->baseUrl(), body), 200);
        // The report arrives a second time before the app has claimed the hand, and a third time
        // further down after the claim. Both must be accepted and change nothing.
        ASSERT_EQ(post_hand_report(server->baseUrl(), body), 200);
        EXPECT_EQ(c->call(kBlackjack, Record{{"userName", name}, {"blackjackGameId", id}, {"type", "win"},
                                             {"winMoney", 1000}})
                      .message(),
                  "1");
        ASSERT_EQ(post_hand_report(server->baseUrl(), body), 200);
        EXPECT_EQ(c->call(kBlackjack, Record{{"userName", name}, {"blackjackGameId", id}, {"type", "win"},
                                             {"winMoney", 1000}})
                      .message(),
                  "1");  // an acknowledgement, paying nothing
        EXPECT_EQ(coins(name), k.coins);
        // The xp is held to a single award of 30 as well, since a repeated report could pay it
        // twice without touching the coins.
        EXPECT_EQ(sql("SELECT a.amount FROM xp_allowance a JOIN players p ON p.id = a.player_id WHERE p.name = '" +
                      name + "'")
                      .front(),
                  std::to_string(k.xp));
    }
    expectLedgerBalances();
}

TEST_P(ServicesTest, ConcurrentBetsOnOneAccountNeverOverspend) {
    registerPlayer(*client(), "ann");  // 5000 coins
    // As many clients as one player may hold sessions.
    auto answers = betAllAtOnce(std::vector<std::string>(web::house::kMaxSessionsPerPlayer, gateway()));
    // 6000 coins cover six bets of 1000, and the rest must be turned down. The count of 4 holds
    // while the session limit is 10 and needs changing along with it.
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "solitaire_1_card Successfully Started"), 6);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "You Dont Have Enough Coins To Bet"), 4);
    EXPECT_EQ(coins("ann"), 0);
    expectLedgerBalances();
}

TEST_P(ServicesTest, SocialSignInNeedsAFreshAccessTokenForThatId) {
    Record fb{{"userName", "Ann Lee"},      {"avatar", "https://pics.example/1.png"},
              {"email", "ann@example.com"}, {"type", "fb"},
              {"fb_id", "100200300"},       {"gender", "female"}};
    auto c = client();
    std::int64_t now = WebFixture::now();
    struct Case {
        const char* what;
        std::string token;
    };
    // A token reads as id, expiry and signature joined by dots. In the last case substr(21) skips
    // the nine-digit id, a dot, the ten-digit expiry and another dot, which leaves a real
    // signature behind an expiry that is not a number.
    const Case refused[] = {
        {"no token", ""},
        {"a token for another id", social_token::sign(socialKey, "999", now + 600)},
        {"another key", social_token::sign("other-key", "100200300", now + 600)},
        {"expired", social_token::sign(socialKey, "100200300", now - 1)},
        {"living longer than an hour", social_token::sign(socialKey, "100200300", now + 2 * 3600)},
        {"valid until the end of time", social_token::sign(socialKey, "100200300", std::int64_t{1} << 62)},
        {"a mangled expiry", "100200300.12x." + social_token::sign(socialKey, "100200300", now + 600).substr(21)},
    };
    for (const auto& k : refused) {
        // Only the token changes from case to case, so the refusal cannot come from the rest of
        // the record.
        fb.set("access_token", k.token);
        EXPECT_TRUE(c->call(kRegister, fb).fault) << k.what;
    }
    // Signed for the whole hour by a network whose clock runs 2 s ahead of the host's.
    fb.set("access_token", social_token::sign(socialKey, "100200300", now + 2 + social_token::kMaxLifetimeSeconds));
    AmfAnswer a = c->call(kRegister, fb);
    EXPECT_EQ(a.message(), "Successfully Logged In");
    EXPECT_EQ(a["userName"], rt::Value("Ann Lee"));
    EXPECT_EQ(a["req_Xp"], rt::Value(100));
    // Another client with the same id reaches the same player. The count of one row below proves
    // that no second account was made.
    EXPECT_EQ(client()->call(kRegister, fb)["total_coins"], rt::Value(5000));  // the same player again
    EXPECT_EQ(sql("SELECT COUNT(*) FROM players")[0], "1");
}

TEST(SocialKey, AServerWithoutAKeyRefusesSocialSignIns) {
    TempDir d;
    auto server = start_web_host(test_web_config(d.path(), 0, ""));
    AmfClient c(server->baseUrl() + web::kGatewayPath);
    for (const std::string& key : {std::string(""), std::string("guess")}) {
        AmfAnswer a =
            c.call(kRegister, Record{{"userName", "Ann"},
                                     {"type", "fb"},
                                     {"fb_id", "1"},
                                     {"access_token", social_token::sign(key, "1", std::time(nullptr) + 60)}});
        EXPECT_TRUE(a.fault);
        // The fault code matters: it tells a host where social sign-in is off from one that looked
        // at the token and turned it down.
        EXPECT_EQ(rt::to_text(a["faultCode"]), "SocialSignInOff");
    }
}

TEST(RoomsKey, AServerWithoutAKeyRefusesHandReports) {
    TempDir d;
    web::WebConfig config = test_web_config(d.path());
    config.roomsKey = "";
    auto server = start_web_host(config);
    AmfClient c(server->baseUrl() + web::kGatewayPath);
    c.call(kRegister, Record{{"userName", "ann"}, {"pass", "x"}, {"type", "email"}});
    c.call(kBlackjack, Record{{"userName", "ann"}, {"bet", 100}, {"type", "bet"}});
    // A report signed with the empty key is what anyone could forge.
    for (const std::string& key : {std::string(""), kTestRoomsKey})
        EXPECT_EQ(post_hand_report(server->baseUrl(), hand_json("ann", "e1", 100, 150, 400), key), 401) << key;
    // The server is stopped first, so the file is read directly only when nothing writes to it any
    // more.
    server.reset();
    EXPECT_EQ(sql_rows(config.dataDir / "orvanta.db", "SELECT COUNT(*) FROM dealer_hands")[0], "0");
}

TEST(SocialKey, IsCreatedOnceAtRandomReadableByItsOwnerOnly) {
    TempDir d;
    auto file = d.path() / "data" / "social.key";
    // The data folder does not exist yet, so making the key has to make the folder too.
    std::string key = rt::load_or_create_key(file);
    EXPECT_EQ(key.size(), 64u);
    // Masked to the permission bits, which must be read and write for the owner and nothing for
    // group or others.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The second call must read the stored key. A new one would make tokens signed with the first
    // useless.
    EXPECT_EQ(rt::load_or_create_key(file), key);
    TempDir other;
    EXPECT_NE(rt::load_or_create_key(other.path() / "social.key"), key);
}

TEST_P(ServicesTest, BadInputIsAnsweredNeverCrashes) {
    auto c = client();
    EXPECT_EQ(c->post(rt::Bytes{0x00, 0x03, 0xFF}).httpStatus, 400);
    AmfAnswer unknown = c->call("palvena/palvena_casino/jackpot", Record{});
    EXPECT_TRUE(unknown.fault);
    EXPECT_EQ(rt::to_text(unknown["faultCode"]), "UnknownService");
    amf::Packet p;
    // A well-formed packet whose arguments are text and not a list: it has to end in a fault, not
    // in a bad read.
    p.messages.push_back({kLogin, "/1", rt::Value("not a list")});
    EXPECT_TRUE(c->post(amf::encode_packet(p, amf::ObjectEncoding::Amf3)).fault);
    EXPECT_EQ(c->call(kRegister, Record{{"type", "email"}}).message(), "Invalid User Name");
    // A body of 2 MiB is over the cap and is turned away by its size, with 413.
    EXPECT_EQ(c->post(rt::Bytes(2 << 20, 0)).httpStatus, 413);
    // After all of that, the same client on the same server still gets a normal answer.
    EXPECT_EQ(registerPlayer(*c, "still-works").message(), "Successfully inserted");
}

TEST_P(ServicesTest, AVersionZeroRequestGetsPlainAmf0WithDoubles) {
    auto c = client();
    // The last argument is the packet's AMF version. AMF0 has a single number type, the double, so
    // whole amounts must come back as doubles too.
    AmfAnswer a = c->call(kRegister, Record{{"userName", "old"}, {"pass", "x"}, {"type", "email"}}, 0);
    EXPECT_EQ(a.message(), "Successfully inserted");
    EXPECT_TRUE(a["total_coins"].is_double());
    EXPECT_EQ(a["total_coins"], rt::Value(5000));
}

TEST(AssetPaths, NothingOutsideTheAssetFolderIsServed) {
    TempDir d;
    std::filesystem::create_directories(d.path() / "assets" / "FB_SHARE");
    std::ofstream(d.path() / "assets" / "FB_SHARE" / "Levelup.png") << "png";
    std::ofstream(d.path() / "secret.txt") << "secret";
    // The link's own path lies inside the asset folder but its target does not, so checking the
    // text of the path would not be enough.
    std::filesystem::create_symlink(d.path() / "secret.txt", d.path() / "assets" / "link.txt");
    auto root = d.path() / "assets";
    EXPECT_TRUE(web::resolve_asset(root, "FB_SHARE/Levelup.png"));
    // Besides paths that lead out of the folder, this covers names that are no file to serve: a
    // folder and a missing picture.
    for (const char* bad :
         {"../secret.txt", "FB_SHARE/../../secret.txt", "/etc/passwd", "link.txt", "", "FB_SHARE", "missing.png"})
        EXPECT_FALSE(web::resolve_asset(root, bad)) << bad;
}

TEST_P(ServicesTest, AssetServerServesFilesUnderItsPrefixOnly) {
    std::ofstream(dir.path() / "assets" / "FB_SHARE" / "Levelup.png") << "picture";
    rt::HttpClient http;
    // The answer comes through a callback that writes to a local variable, so the pump has to run
    // before the function returns.
    auto get = [&](const std::string& path) {
        rt::HttpResponse got;
        rt::HttpRequest req;
        req.url = server->baseUrl() + path;
        http.send(req, [&](const rt::HttpResponse& r) { got = r; });
        http.pump(true);
        return got;
    };
    auto ok = get("/lumvex_assets/FB_SHARE/Levelup.png");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(std::string(ok.body.begin(), ok.body.end()), "picture");
    EXPECT_EQ(ok.contentType, "image/png");
    // The slashes are sent percent-encoded, so the path turns into a climb out of the folder only
    // once the server decodes it. The next request does the same with the dots.
    EXPECT_EQ(get("/lumvex_assets/..%2F..%2Fdata/orvanta.db").status, 404);
    EXPECT_EQ(get("/lumvex_assets/%2E%2E/data/orvanta.db").status, 404);
}

TEST_P(ServicesTest, TwoServersOnOneDatabaseNeverOverspendEither) {
    if (backend() != "postgres") GTEST_SKIP() << "one SQLite file belongs to one server";
    registerPlayer(*client(), "ann");  // 5000 coins
    auto other = start_web_host(config);
    std::vector<std::string> gateways;
    // The sign-ins alternate between the two servers, so the bets race across both. A lock held
    // inside one server would not cover the other; the limit has to hold in the shared database.
    for (int i = 0; i < web::house::kMaxSessionsPerPlayer; ++i)
        gateways.push_back(i % 2 ? other->baseUrl() + web::kGatewayPath : gateway());
    auto answers = betAllAtOnce(gateways);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "solitaire_1_card Successfully Started"), 6);
    EXPECT_EQ(coins("ann"), 0);
    expectLedgerBalances();
}

// Every service test runs on both storages behind the one interface.
INSTANTIATE_TEST_SUITE_P(Storage, ServicesTest, ::testing::Values("sqlite", "postgres"));
// A fixture derived from another is a suite of its own in GoogleTest and does not inherit the line
// above, so it names its storages itself.
INSTANTIATE_TEST_SUITE_P(Storage, SolitaireSettlement, ::testing::Values("sqlite", "postgres"));

}  // namespace

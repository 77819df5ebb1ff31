// The money follows the dealer: a real web host and a real room server reporting to it, players
// signed in at the one and playing at the other. For every hand, the coins the table shows, the
// web host's balance and the sum of the ledger agree.
#include "fair/round_check.hpp"
#include "rules/fair/seeds.hpp"
#include "support/round_checkers.hpp"
#include "support/service_names.hpp"
#include "support/rooms_fixture.hpp"
#include "support/web_fixture.hpp"
#include "support/web_host_proxy.hpp"

namespace {

const char* kBlackjack = "palvena/palvena_blackjack/blackDetails";

class MoneyTest : public WebFixture {
protected:
    void SetUp() override {
        WebFixture::SetUp();
        if (IsSkipped()) return;
        startRooms(shoe);
    }
    void TearDown() override {
        players.clear();
        rooms.reset();
        proxy.reset();
        WebFixture::TearDown();
    }
    void startRooms(const std::string& fixedShoe, const std::string& handFile = "") {
        players.clear();
        rooms.reset();
        auto c = test_rooms_config(fixedShoe);
        c.webHost = proxy ? proxy->baseUrl() : server->baseUrl();
        if (!(server_payouts.blackjack == payouts.blackjack)) {
            // The web host bounds the reports by the blackjack payout it is given too.
            server.reset();
            config.payouts.blackjack = server_payouts = payouts;
            server = start_web_host(config);
            c.webHost = server->baseUrl();
        }
        c.reportKey = kTestRoomsKey;
        c.handFile = handFile;
        c.table.betWindowMs = 3000;
        c.table.payouts = payouts;
        c.table.decks = decks;
        c.table.penetration = penetration;
        rooms = std::make_unique<roomserver::RoomsServer>(c);
        ASSERT_FALSE(rooms->start());
        clientConfig.port = rooms->port();
        clientConfig.httpPort = rooms->httpPort();
        clientConfig.debug = false;
    }
    /// Frames until `done` holds (5 s of real time at most).
    bool until(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            runtime.advanceFrames(1);
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    struct Player {
        std::string name;
        std::unique_ptr<AmfClient> web;
        std::shared_ptr<rooms::RoomClient> room;
        std::unique_ptr<ClientLog> log;
    };
    Player& sit(const std::string& name, int seat, bool registered = false) {
        auto& p = players[name];
        p.name = name;
        if (!p.web) p.web = client();
        if (!registered) registerPlayer(*p.web, name);
        std::string ticket =
            rt::to_text(p.web->call("palvena/palvena_blackjack/roomTicket", rt::Record{{"userName", name}})["ticket"]);
        p.room = std::make_shared<rooms::RoomClient>(runtime);
        p.log = std::make_unique<ClientLog>(*p.room);
        p.room->connect(clientConfig);
        EXPECT_TRUE(until([&] { return p.room->isConnected(); }));
        p.room->login(name, ticket, "BlackJack");
        p.room->joinRoom("T1");
        EXPECT_TRUE(until([&] { return p.room->pendingRequests() == 0; }));
        table(p, "register_user_request", "register my name", "seat_no", seat);
        EXPECT_TRUE(until([&] { return p.room->pendingRequests() == 0; }));
        return p;
    }
    void table(Player& p, const char* ext, const char* request, const char* item, int value) {
        p.room->sendXtMessage(ext, {{"request", request}, {item, value}}, p.room->getRoomByName("T1"));
    }
    /// As the app bets: the acknowledgement at the web host, then the bet at the table.
    void bet(Player& p, int amount) {
        p.web->call(kBlackjack, rt::Record{{"userName", p.name}, {"bet", amount}, {"type", "bet"}});
        table(p, "register_user_request", "this is my bet", "my_bet", amount);
    }
    std::string ack(Player& p, int winMoney) {
        return p.web->call(kBlackjack, rt::Record{{"userName", p.name}, {"blackjackGameId", "bj-x"}, {"type", "win"},
                                                  {"winMoney", winMoney}})
            .message();
    }
    bool heard(Player& p, const std::string& answer, int times = 1) {
        return until([&] { return std::count(p.log->answers.begin(), p.log->answers.end(), answer) >= times; });
    }
    rt::Value details(Player& p) {
        auto me = p.room->getUserByName(p.name);
        return me ? me->getVariable("user_game_details") : rt::Value();
    }
    /// The coins the table shows the player ("pending" while its hand is not booked).
    std::string shown(Player& p) {
        rt::Value d = details(p);
        if (!d.is_record()) return "?";
        if (d["settled"].is_bool() && !d["settled"].as_bool()) return "pending";
        return rt::number_text(rt::to_real(d["coins"]));
    }
    std::string held(const std::string& name) {
        return sql("SELECT coins FROM players WHERE name = '" + name + "'").front();
    }
    std::string ledger(const std::string& name) {
        return sql("SELECT SUM(l.delta) FROM ledger l JOIN players p ON p.id = l.player_id WHERE p.name = '" + name +
                   "'")
            .front();
    }

    // ann: 10, 9; dealer: 7 up, then 10 (17, stands).
    std::string shoe = "1:10 2:9 3:7 4:10";
    rules::BlackjackPayouts payouts, server_payouts;
    /// When set, the room server reaches the web host through it.
    std::unique_ptr<WebHostProxy> proxy;
    int decks = 6;
    double penetration = 0.75;
    rt::Runtime runtime{rt::RuntimeConfig{}};
    std::unique_ptr<roomserver::RoomsServer> rooms;
    rooms::ClientConfig clientConfig;
    std::map<std::string, Player> players;
};

struct HandCase {
    const char* name;
    const char* cards;  // the player's two cards and the dealer's up card
    const char* draws;  // every card drawn after the deal, in order (the dealer's last)
    std::vector<const char*> moves;
    const char* last;  // the answer that ends the hand for the table
    int coins;         // after the hand, from 5000 with a bet of 100
};

struct Move {
    const char* ext;
    const char* request;
    const char* item;
};
Move move_of(const std::string& m) {
    if (m == "stand") return {"register_user_request", "start dealer game", "none"};
    if (m == "hit") return {"register_user_request", "give extra card", "my_bet"};
    if (m == "double") return {"register_user_request", "double_bet", "my_bet"};
    if (m == "split") return {"other_game_request", "card_split", "my_bet"};
    if (m == "insure") return {"other_game_request", "insure_game", "my_bet"};
    return {"other_game_request", "surrender_game", "my_bet"};
}

const HandCase kHands[] = {
    {"win", "1:10 2:9 3:7", "4:10", {"stand"}, "show_game_result", 5100},
    {"loss", "1:10 2:7 3:10", "4:9", {"stand"}, "show_game_result", 4900},
    {"push", "1:10 2:8 3:8", "4:10", {"stand"}, "show_game_result", 5000},
    {"bust", "1:10 2:6 3:7", "1:10 4:10", {"hit"}, "show_game_result", 4900},
    {"blackjack stands by itself and pays even money", "1:1 2:13 3:7", "4:10", {}, "show_game_result", 5100},
    {"dealer blackjack", "1:10 2:9 3:1", "4:13", {"stand"}, "show_game_result", 4900},
    {"dealer blackjack against insurance", "1:10 2:9 3:1", "4:13", {"insure", "stand"}, "show_game_result", 4950},
    {"double won", "1:5 2:6 3:7", "1:10 4:10", {"double"}, "show_game_result", 5200},
    {"double lost", "1:5 2:4 3:10", "1:7 4:9", {"double"}, "show_game_result", 4800},
    {"insurance, then a double, against a dealer blackjack", "1:5 2:6 3:1", "1:10 4:13", {"insure", "double"},
     "show_game_result", 4850},
    {"insurance asked after a double is not played", "1:5 2:6 3:1", "1:10 4:13", {"double", "insure"},
     "show_game_result", 4800},
    {"split: A won, B lost", "1:8 2:8 3:9", "1:10 1:2 1:5 2:8", {"split", "hit", "stand", "hit", "hit", "stand"},
     "show_game_result", 5000},
    {"split: A pushed, B won", "1:8 2:8 3:7", "1:9 1:3 1:9 4:10", {"split", "hit", "stand", "hit", "hit", "stand"},
     "show_game_result", 5100},
    {"split: both lost", "1:8 2:8 3:10", "1:10 1:10 4:9", {"split", "hit", "stand", "hit", "stand"},
     "show_game_result", 4800},
    // Hand A holds two cards again after its extra one: the double is still refused, and no card burnt.
    {"no double after a split", "1:8 2:8 3:9", "1:3 2:10 4:8", {"split", "hit", "double", "stand", "hit", "stand"},
     "show_game_result", 5000},
    // Equal value is not equal rank; the second stand is for a hand B that must not exist.
    {"a ten and a king do not split", "1:10 2:13 3:9", "4:8", {"split", "stand", "stand"}, "show_game_result", 5100},
    {"split aces take one card each", "1:1 2:1 3:7", "1:13 2:9 4:10", {"split"}, "show_game_result", 5200},
    {"surrender", "1:10 2:6 3:10", "4:9", {"surrender"}, "surrender_completed", 4950},
    {"surrender against a dealer blackjack loses the stake", "1:10 2:6 3:1", "4:13", {"surrender"},
     "surrender_completed", 4900},
    {"insurance, then surrender, against a dealer blackjack: the insurance pays", "1:10 2:6 3:1", "4:13",
     {"insure", "surrender"}, "surrender_completed", 4950},
    {"insurance, then surrender, without a dealer blackjack: half back, the insurance lost", "1:10 2:6 3:1", "4:7",
     {"insure", "surrender"}, "surrender_completed", 4900},
    {"no surrender after a hit", "1:10 2:3 3:10", "1:3 4:8", {"hit", "surrender", "stand"}, "show_game_result",
     4900},
    {"no surrender of split hands", "1:8 2:8 3:9", "1:10 1:10 4:8", {"split", "surrender", "hit", "stand", "hit", "stand"},
     "show_game_result", 5200},
    {"leaving mid-hand forfeits the stake", "1:10 2:6 3:10", "4:9", {"leave"}, "", 4900},
};

TEST_P(MoneyTest, EveryHandOfTheTableSettlesAtTheWebHostAndShowsWhatItHolds) {
    int n = 0;
    for (bool withBob : {false, true})
        for (const auto& k : kHands) {
            SCOPED_TRACE(std::string(k.name) + (withBob ? ", with a second player" : ", alone"));
            // A second player: 10 and 9, who stands at once; dealt between the first and the dealer.
            std::string cards = k.cards;
            std::string up = cards.substr(cards.rfind(' ') + 1), mine = cards.substr(0, cards.rfind(' '));
            startRooms(mine + (withBob ? " 1:10 2:9 " : " ") + up + " " + k.draws);
            std::string annName = "a" + std::to_string(++n), bobName = "b" + std::to_string(n);
            Player& ann = sit(annName, 1);
            Player* bob = withBob ? &sit(bobName, 3) : nullptr;
            bet(ann, 100);
            if (bob) bet(*bob, 100);
            ASSERT_TRUE(heard(ann, "Game_cards_thrown"));
            if (!k.moves.empty()) {
                EXPECT_EQ(shown(ann), "4900");  // (a blackjack is settled at once)
            }
            if (bob) {
                ASSERT_TRUE(heard(*bob, "Game_cards_thrown"));
                table(*bob, "register_user_request", "start dealer game", "none", 0);
                ASSERT_TRUE(until([&] { return bob->room->pendingRequests() == 0; }));
            }
            for (const char* m : k.moves) {
                if (std::string(m) == "leave") {
                    ann.room->logout();
                    break;
                }
                Move mv = move_of(m);
                table(ann, mv.ext, mv.request, mv.item, 100);
                ASSERT_TRUE(until([&] { return ann.room->pendingRequests() == 0; })) << m;
            }
            if (*k.last) {
                ASSERT_TRUE(heard(ann, k.last));
                EXPECT_EQ(shown(ann), std::to_string(k.coins));
                // The app's result report is an acknowledgement: it pays nothing, whatever it claims.
                if (std::string(k.last) == "show_game_result") {
                    EXPECT_EQ(ack(ann, 1'000'000), "1");
                }
            } else {
                ASSERT_TRUE(until([&] { return sql("SELECT COUNT(*) FROM dealer_hands h JOIN players p ON p.id = "
                                                   "h.player_id WHERE p.name = '" + annName + "'")
                                                   .front() == "1"; }));
            }
            EXPECT_EQ(held(annName), std::to_string(k.coins));
            EXPECT_EQ(ledger(annName), held(annName));
            if (bob) {
                ASSERT_TRUE(heard(*bob, "show_game_result"));
                EXPECT_EQ(shown(*bob), held(bobName));
                EXPECT_EQ(ledger(bobName), held(bobName));
            }
        }
}

TEST_P(MoneyTest, ASurrenderIsAnsweredOnlyWithTheDealersHand) {
    // ann: 10, 6; bob: 10, 9; dealer: ace up, then a king.
    startRooms("1:10 2:6 1:9 2:10 3:1 4:13");
    Player& ann = sit("ann", 1);
    Player& bob = sit("bob", 3);
    bet(ann, 100);
    bet(bob, 100);
    ASSERT_TRUE(heard(ann, "Game_cards_thrown"));
    ASSERT_TRUE(heard(bob, "Game_cards_thrown"));
    table(ann, "other_game_request", "surrender_game", "my_bet", 100);
    ASSERT_TRUE(until([&] { return ann.room->pendingRequests() == 0; }));
    // Half of it would come back only without a dealer blackjack, which is not drawn yet.
    runtime.advanceFrames(5);
    EXPECT_EQ(std::count(ann.log->answers.begin(), ann.log->answers.end(), "surrender_completed"), 0);
    EXPECT_EQ(held("ann"), "4900");
    table(bob, "register_user_request", "start dealer game", "none", 0);
    ASSERT_TRUE(heard(ann, "surrender_completed"));
    EXPECT_EQ(shown(ann), "4900");
    EXPECT_EQ(held("ann"), "4900");
    EXPECT_EQ(ledger("ann"), "4900");
    ASSERT_TRUE(heard(bob, "show_game_result"));
    EXPECT_EQ(held("bob"), "4900");
}

TEST_P(MoneyTest, ABlackjackPaysTheOperatorsPayoutAndTheWebHostBooksIt) {
    payouts.blackjack = {3, 2};
    startRooms("1:1 2:13 3:7 4:10");  // ann: ace, king; dealer: 7 up, then 10
    Player& ann = sit("ann", 1);
    bet(ann, 200);
    ASSERT_TRUE(heard(ann, "show_game_result"));
    EXPECT_EQ(shown(ann), "5300");
    EXPECT_EQ(held("ann"), "5300");
    EXPECT_EQ(ledger("ann"), "5300");
}

TEST_P(MoneyTest, EveryHandVerifiesOnceItsShoeIsRevealedAtTheReshuffle) {
    decks = 1;
    penetration = 0.1;  // a new shoe after every hand or two (five cards)
    startRooms("");
    Player& ann = sit("ann", 1);
    auto room = [&](const char* name) { return ann.room->getRoomByName("T1")->getVariable(name); };
    auto seeds = [&] { return ann.web->call(svc::kSeeds, rt::Record{{"userName", "ann"}})["rounds"].as_list(); };
    std::vector<std::string> shownBefore;  // the table's shoe hash before each hand's bet
    std::map<std::string, std::string> revealed;  // hash -> seed, as the table revealed them
    for (int hand = 1; hand <= 4; ++hand) {
        shownBefore.push_back(rt::to_text(room("shoe_hash")));
        ASSERT_EQ(shownBefore.back().size(), 64u);
        bet(ann, 100);
        ASSERT_TRUE(heard(ann, "Game_cards_thrown", hand));
        table(ann, "register_user_request", "give extra card", "my_bet", 100);
        ASSERT_TRUE(until([&] { return ann.room->pendingRequests() == 0; }));
        table(ann, "register_user_request", "start dealer game", "none", 0);
        ASSERT_TRUE(heard(ann, "show_game_result", hand));
        if (std::string seed = rt::to_text(room("shoe_revealed")["seed"]); !seed.empty())
            revealed[rt::to_text(room("shoe_revealed")["hash"])] = seed;
    }
    ASSERT_FALSE(revealed.empty()) << "no reshuffle";
    // What the table revealed is the seed of a commitment it showed before that shoe's hands.
    for (const auto& [hash, seed] : revealed) {
        EXPECT_EQ(fair::commitment_of(seed), hash);
        EXPECT_NE(std::find(shownBefore.begin(), shownBefore.end(), hash), shownBefore.end());
    }
    ASSERT_TRUE(until([&] { return seeds().size() == shownBefore.size(); }));
    std::vector<rt::Record> checked;
    auto kept = seeds();  // newest first
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const rt::Record& r = kept[i].as_record();
        std::string commitment = rt::to_text(r.get("commitment"));
        EXPECT_EQ(commitment, shownBefore[kept.size() - 1 - i]);
        fair::RoundCheck check = fair::check_round(r);
        // The web host learns a reveal with the next hand's report: the last shoe's stays hidden.
        bool known = revealed.count(commitment) && commitment != shownBefore.back();
        EXPECT_EQ(check.verdict, known ? fair::RoundCheck::Verdict::Verified : fair::RoundCheck::Verdict::NotRevealed)
            << fair::describe(check);
        if (check.verdict != fair::RoundCheck::Verdict::Verified) continue;
        // Changed anywhere a check reads, the hand no longer holds up.
        rt::Record seed = r, card = r, paid = r;
        seed.set("serverSeed", fair::new_server_seed());
        // The first card said to lie one place further down the shoe.
        std::string log = rt::to_text(r.get("log"));
        std::size_t deal = log.find("deal:") + 5;
        int first = std::stoi(log.substr(deal));
        card.set("log", log.substr(0, deal) + std::to_string(first == 51 ? 50 : first + 1) + log.substr(log.find('=', deal)));
        rt::Record rec = r.get("recorded").as_record();
        rec.set("returned", rt::to_int(rec.get("returned")) + 100);
        paid.set("recorded", rec);
        checked.insert(checked.end(), {r, seed, card, paid});
    }
    ASSERT_FALSE(checked.empty()) << "no hand of a revealed shoe";
    auto verdicts = expect_checkers_agree(checked, dir.path());
    for (std::size_t i = 0; i < verdicts.size(); ++i) EXPECT_EQ(verdicts[i], i % 4 == 0 ? "verified" : "mismatch") << i;
}

TEST_P(MoneyTest, ARoundThatOutlastsItsShoeDrawsOnFromItsSeedAndVerifies) {
    decks = 1;
    penetration = 0.95;  // the cut at card 49: five seats that hit to the end run past the last card
    startRooms("");
    std::vector<Player*> seats;
    for (int seat = 0; seat < 5; ++seat) seats.push_back(&sit("p" + std::to_string(seat), seat));
    auto seeds = [&] { return seats[0]->web->call(svc::kSeeds, rt::Record{{"userName", "p0"}})["rounds"].as_list(); };
    // A revealed round whose log names a position past the one deck's 52 cards.
    auto outlasted = [&] {
        for (const auto& r : seeds()) {
            std::string log = rt::to_text(r["log"]);
            if (!r["serverSeed"].is_string()) continue;
            for (std::size_t at = 0; (at = log.find_first_of(":,", at)) != std::string::npos; ++at)
                if (std::isdigit(static_cast<unsigned char>(log[at + 1])) && std::stoi(log.substr(at + 1)) >= 52)
                    return true;
        }
        return false;
    };
    for (int round = 1; round <= 16 && !outlasted(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (Player* p : seats) bet(*p, 100);
        for (Player* p : seats) ASSERT_TRUE(heard(*p, "Game_cards_thrown", round)) << p->name;
        for (Player* p : seats)
            for (int hit = 0; hit < 11; ++hit) {  // a finished hand lets the rest go unanswered
                table(*p, "register_user_request", "give extra card", "my_bet", 100);
                ASSERT_TRUE(until([&] { return p->room->pendingRequests() == 0; }));
            }
        for (Player* p : seats) ASSERT_TRUE(heard(*p, "show_game_result", round)) << p->name;
    }
    ASSERT_TRUE(outlasted()) << "no round ran past the shoe's last card";
    std::vector<rt::Record> revealed;
    for (const auto& r : seeds())
        if (r["serverSeed"].is_string()) revealed.push_back(r.as_record());
    for (const auto& verdict : expect_checkers_agree(revealed, dir.path())) EXPECT_EQ(verdict, "verified");
}

TEST_P(MoneyTest, ABetTheWebHostDoesNotTakeIsNotDealt) {
    Player& ann = sit("ann", 2);
    bet(ann, 5000);  // all of it: taken
    ASSERT_TRUE(heard(ann, "Game_cards_thrown"));
    table(ann, "register_user_request", "start dealer game", "none", 0);
    ASSERT_TRUE(heard(ann, "show_game_result"));  // 19 against 17: 10000
    EXPECT_EQ(held("ann"), "10000");
    // More than the balance: refused, the seat sits out, nothing dealt or moved.
    bet(ann, 20000);
    ASSERT_TRUE(heard(ann, "bet_refused"));
    EXPECT_EQ(std::count(ann.log->answers.begin(), ann.log->answers.end(), "Game_cards_thrown"), 1);
    EXPECT_EQ(shown(ann), "10000");
    EXPECT_EQ(held("ann"), "10000");
    // Outside the table's limits (10^9 is past the ceiling): not even asked.
    bet(ann, 1'000'000'000);
    ASSERT_TRUE(until([&] { return ann.room->pendingRequests() == 0; }));
    // Nor is a bet that only wraps or rounds to one within them (2^32 + 1000, a fraction).
    for (double odd : {4294968296.0, 100.5}) {
        ann.room->sendXtMessage("register_user_request", {{"request", "this is my bet"}, {"my_bet", odd}},
                                ann.room->getRoomByName("T1"));
        ASSERT_TRUE(until([&] { return ann.room->pendingRequests() == 0; }));
    }
    EXPECT_EQ(std::count(ann.log->answers.begin(), ann.log->answers.end(), "Game_cards_thrown"), 1);
    EXPECT_EQ(held("ann"), "10000");
    EXPECT_EQ(ledger("ann"), "10000");
}

TEST_P(MoneyTest, ABetPlacedAfterAResultIsNeverPaidByIt) {
    Player& ann = sit("ann", 2);
    bet(ann, 100);
    ASSERT_TRUE(heard(ann, "Game_cards_thrown"));
    table(ann, "register_user_request", "start dealer game", "none", 0);
    ASSERT_TRUE(heard(ann, "show_game_result"));
    EXPECT_EQ(held("ann"), "5100");
    // A bet report made after the win, and the win claimed again: nothing moves.
    EXPECT_EQ(ann.web->call(kBlackjack, rt::Record{{"userName", "ann"}, {"bet", 500}, {"type", "bet"}}).message(),
              "Successfully Inserted");
    EXPECT_EQ(ack(ann, 501), "1");
    // The room server resending the old hand pays nothing twice either.
    auto id = sql("SELECT id FROM dealer_hands").front();
    EXPECT_EQ(post_hand_report(server->baseUrl(), hand_json("ann", id, 100, 100, 200)), 200);
    EXPECT_EQ(held("ann"), "5100");
    EXPECT_EQ(ledger("ann"), "5100");
}

TEST_P(MoneyTest, HandsThatEndWhileTheWebHostIsAwayShowPendingAndArePaidOnceItIsBack) {
    startRooms("1:10 2:9 1:10 2:9 1:10 2:9 3:7 4:10");  // three 19s against the dealer's 17
    std::vector<Player*> three = {&sit("ann", 0), &sit("bob", 1), &sit("cy", 2)};
    for (Player* p : three) bet(*p, 100);
    for (Player* p : three) ASSERT_TRUE(heard(*p, "Game_cards_thrown"));
    int port = server->port();
    server.reset();  // away between the deal and the results
    for (Player* p : three) table(*p, "register_user_request", "start dealer game", "none", 0);
    for (Player* p : three) {
        ASSERT_TRUE(heard(*p, "show_game_result"));
        EXPECT_EQ(shown(*p), "pending") << p->name;
    }
    // A bet while it is away cannot be taken: that seat is not dealt.
    bet(*three[1], 100);
    ASSERT_TRUE(heard(*three[1], "bet_refused"));
    // One player closes the app right after: the money no longer waits for it.
    three[0]->room->disconnect();
    config.port = port;
    server = start_web_host(config);
    const auto& counts = rooms->reportCounts();
    ASSERT_TRUE(until([&] { return counts.unsent == 0 && counts.delivered >= 4; }));  // three hands, one void
    for (const char* name : {"ann", "bob", "cy"}) {
        EXPECT_EQ(held(name), "5100") << name;
        EXPECT_EQ(ledger(name), "5100") << name;
    }
    EXPECT_EQ(sql("SELECT COUNT(*) FROM dealer_hands WHERE outcome = 'returned'").front(), "3");
}

TEST_P(MoneyTest, ABigBetBesideOtherPlayersMovesOnlyItsOwnMoney) {
    shoe = "1:5 2:6 1:10 2:9 1:10 2:9 3:7 1:10 4:10";  // ann 11 doubles to 21; bob and cy 19; dealer 17
    startRooms(shoe);
    Player& ann = sit("ann", 0);
    Player& bob = sit("bob", 1);
    Player& cy = sit("cy", 2);
    // Ann holds 10^8 + 10^8: the ceiling of one bet, doubled.
    sql("UPDATE players SET coins = 200000000 WHERE name = 'ann'");
    sql("INSERT INTO ledger (player_id, delta, balance_after, reason, ref, at) SELECT id, 199995000, 200000000, "
        "'test', '', 0 FROM players WHERE name = 'ann'");
    bet(ann, 100'000'000);
    bet(bob, 100);
    bet(cy, 200);
    ASSERT_TRUE(heard(cy, "Game_cards_thrown"));
    table(bob, "register_user_request", "start dealer game", "none", 0);
    table(cy, "register_user_request", "start dealer game", "none", 0);
    table(ann, "register_user_request", "double_bet", "my_bet", 200'000'000);
    for (Player* p : {&ann, &bob, &cy}) ASSERT_TRUE(heard(*p, "show_game_result")) << p->name;
    EXPECT_EQ(held("ann"), "400000000");
    EXPECT_EQ(held("bob"), "5100");
    EXPECT_EQ(held("cy"), "5200");
    for (Player* p : {&ann, &bob, &cy}) {
        EXPECT_EQ(shown(*p), held(p->name)) << p->name;
        EXPECT_EQ(ledger(p->name), held(p->name)) << p->name;
    }
}

TEST_P(MoneyTest, LeavingAndComingBackPlaysTheNextHandOnce) {
    shoe = "1:10 2:9 3:7 4:10 1:10 2:8 3:7 4:10";  // two won hands in a row
    startRooms(shoe);
    Player& first = sit("ann", 2);
    bet(first, 100);
    ASSERT_TRUE(heard(first, "Game_cards_thrown"));
    table(first, "register_user_request", "start dealer game", "none", 0);
    ASSERT_TRUE(heard(first, "show_game_result"));
    first.room->logoutAndClose();
    Player& again = sit("ann", 2, true);  // a new visit: a new link and ticket, the same player
    bet(again, 100);
    ASSERT_TRUE(heard(again, "Game_cards_thrown"));
    table(again, "register_user_request", "start dealer game", "none", 0);
    ASSERT_TRUE(heard(again, "show_game_result"));
    EXPECT_EQ(std::count(again.log->answers.begin(), again.log->answers.end(), "show_game_result"), 1);
    EXPECT_EQ(held("ann"), "5200");
    EXPECT_EQ(shown(again), "5200");
}

TEST_P(MoneyTest, AnExtraStakeWhoseAnswerIsLostGoesBackAndTheHandIsPaidOnWhatItPlayed) {
    struct Case {
        const char* name;
        const char* shoe;  // ann's two cards, the dealer's up card, then the dealer's next
        const char* move;  // the extra whose stake answer never reaches the table
        bool taken;        // the web host took it before the answer was lost (else it comes late)
        int coins;         // after the hand, played without it: from 5000 with a bet of 100
    };
    static const Case cases[] = {
        {"a double taken, its answer lost", "1:10 2:9 3:7 4:10", "double", true, 5100},
        {"a split taken, its answer lost", "1:8 2:8 3:9 4:10", "split", true, 4900},
        {"insurance taken, its answer lost", "1:10 2:9 3:1 4:7", "insure", true, 5100},
        {"a double that reaches the web host after the table gave up on it", "1:10 2:9 3:7 4:10", "double", false,
         5100},
    };
    auto now = std::make_shared<std::atomic<const Case*>>(nullptr);  // read on the proxy's thread
    proxy = std::make_unique<WebHostProxy>(server->baseUrl(), [now](const std::string& path, const std::string& body) {
        const Case* c = now->load();
        bool extra = path == rooms::proto::kStakePath && body.find("\"step\":\"bet\"") == std::string::npos;
        return c && extra ? WebHostProxy::Fate{c->taken, 502} : WebHostProxy::Fate{};
    });
    ASSERT_FALSE(proxy->start());
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        *now = &k;
        startRooms(k.shoe);
        std::string name = "x" + std::to_string(++n);
        Player& ann = sit(name, 1);
        bet(ann, 100);
        ASSERT_TRUE(heard(ann, "Game_cards_thrown"));
        std::string hand = sql("SELECT s.hand_id FROM blackjack_stakes s JOIN players p ON p.id = s.player_id "
                               "WHERE p.name = '" + name + "'").front();
        Move mv = move_of(k.move);
        table(ann, mv.ext, mv.request, mv.item, 100);
        ASSERT_TRUE(heard(ann, "stake_refused"));
        std::string step = std::string(k.move) == "insure" ? "insurance" : k.move;
        int extra = step == "insurance" ? 50 : 100;
        if (!k.taken) EXPECT_EQ(post_stake(server->baseUrl(), name, hand, step, extra), 200);  // late, but taken
        table(ann, "register_user_request", "start dealer game", "none", 0);
        ASSERT_TRUE(heard(ann, "show_game_result"));
        EXPECT_EQ(shown(ann), std::to_string(k.coins));
        EXPECT_EQ(held(name), std::to_string(k.coins));
        EXPECT_EQ(ledger(name), held(name));
        // Arriving after the report, it finds the hand closed.
        EXPECT_EQ(post_stake(server->baseUrl(), name, hand, step, extra), 422);
        EXPECT_EQ(held(name), std::to_string(k.coins));
        EXPECT_EQ(rooms->deadLetters(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, MoneyTest, ::testing::Values("sqlite"));

}  // namespace

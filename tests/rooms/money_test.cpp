// The money follows the dealer: a real web host and a real room server reporting to it, a
// player betting at the one and playing at the other.
#include "support/rooms_fixture.hpp"
#include "support/web_fixture.hpp"

namespace {

const char* kBlackjack = "palvena/palvena_blackjack/blackDetails";

class MoneyTest : public WebFixture {
protected:
    void SetUp() override {
        WebFixture::SetUp();
        if (IsSkipped()) return;
        auto c = test_rooms_config(shoe);
        c.webHost = server->baseUrl();
        c.reportKey = kTestRoomsKey;
        rooms = std::make_unique<roomserver::RoomsServer>(c);
        ASSERT_FALSE(rooms->start());
        clientConfig.port = rooms->port();
        clientConfig.httpPort = rooms->httpPort();
        clientConfig.debug = false;
    }
    void TearDown() override {
        players.clear();
        rooms.reset();
        WebFixture::TearDown();
    }
    /// Frames until `done` holds; what other players' moves push may take a moment of real
    /// time, so each frame without it waits a little (3 s at most in all).
    bool until(const std::function<bool()>& done) {
        for (int i = 0; i < 600 && !done(); ++i) {
            runtime.advanceFrames(1);
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    struct Player {
        std::unique_ptr<AmfClient> web;
        std::shared_ptr<rooms::RoomClient> room;
        std::unique_ptr<ClientLog> log;
        rt::Value roundId;
    };
    Player& sit(const std::string& name, int seat) {
        auto& p = players[name];
        p.web = client();
        registerPlayer(*p.web, name);
        p.room = std::make_shared<rooms::RoomClient>(runtime);
        p.log = std::make_unique<ClientLog>(*p.room);
        p.room->connect(clientConfig);
        EXPECT_TRUE(until([&] { return p.room->isConnected(); }));
        p.room->login(name, "", "BlackJack");
        p.room->joinRoom("T1");
        EXPECT_TRUE(until([&] { return p.room->pendingRequests() == 0; }));
        table(p, "register_user_request", "register my name", "seat_no", seat);
        EXPECT_TRUE(until([&] { return p.room->pendingRequests() == 0; }));
        return p;
    }
    void table(Player& p, const char* ext, const char* request, const char* item, int value) {
        p.room->sendXtMessage(ext, {{"request", request}, {item, value}}, p.room->getRoomByName("T1"));
    }
    void bet(Player& p, const std::string& name, int amount) {
        p.roundId = p.web->call(kBlackjack, rt::Record{{"userName", name}, {"bet", amount}, {"type", "bet"}})["blackjackGameId"];
        table(p, "register_user_request", "this is my bet", "my_bet", amount);
    }
    std::string claim(Player& p, const std::string& name, int winMoney) {
        return p.web->call(kBlackjack, rt::Record{{"userName", name}, {"blackjackGameId", p.roundId}, {"type", "win"},
                                                  {"winMoney", winMoney}})
            .message();
    }
    bool heard(Player& p, const std::string& answer) {
        return until([&] {
            return std::find(p.log->answers.begin(), p.log->answers.end(), answer) != p.log->answers.end();
        });
    }

    // ann: 10, 9; dealer: 7 up, then 10 (17, stands).
    std::string shoe = "1:10 2:9 3:7 4:10";
    rt::Runtime runtime{rt::RuntimeConfig{}};
    std::unique_ptr<roomserver::RoomsServer> rooms;
    rooms::ClientConfig clientConfig;
    std::map<std::string, Player> players;
};

TEST_P(MoneyTest, AWonHandIsPaidWhatTheDealerReturnedOnce) {
    Player& ann = sit("ann", 2);
    bet(ann, "ann", 100);
    ASSERT_TRUE(heard(ann, "Game_cards_thrown"));
    table(ann, "register_user_request", "start dealer game", "none", 0);
    ASSERT_TRUE(heard(ann, "show_game_result"));
    auto me = ann.room->getUserByName("ann");
    EXPECT_TRUE(me->getVariable("user_game_details")["winner_A"].as_bool());
    // The client claims twice what the hand returned: it gets what the hand returned.
    EXPECT_EQ(claim(ann, "ann", 400), "1");
    EXPECT_EQ(claim(ann, "ann", 400), "0");
    EXPECT_EQ(sql("SELECT coins FROM players WHERE name = 'ann'").front(), "5100");
    EXPECT_EQ(sql("SELECT amount FROM xp_allowance").front(), "30");
}

TEST_P(MoneyTest, LeavingMidHandForfeitsOnlyThatHandsStake) {
    Player& ann = sit("ann", 2);
    bet(ann, "ann", 100);
    ASSERT_TRUE(heard(ann, "Game_cards_thrown"));
    ann.room->logout();
    ASSERT_TRUE(until([&] { return sql("SELECT COUNT(*) FROM dealer_hands").front() == "1"; }));
    EXPECT_EQ(sql("SELECT outcome, returned FROM dealer_hands").front(), "forfeited|0");
    EXPECT_EQ(claim(ann, "ann", 200), "0");
    EXPECT_EQ(sql("SELECT coins FROM players WHERE name = 'ann'").front(), "4900");
}

TEST_P(MoneyTest, AHandSettledWhileTheWebHostIsDownIsPaidOnceItIsBack) {
    Player& ann = sit("ann", 2);
    bet(ann, "ann", 100);
    ASSERT_TRUE(heard(ann, "Game_cards_thrown"));
    int port = server->port();
    server.reset();
    table(ann, "register_user_request", "start dealer game", "none", 0);
    // The table goes on after the first attempt failed; the report is sent again meanwhile.
    ASSERT_TRUE(heard(ann, "show_game_result"));
    const auto& reports = rooms->reportCounts();
    ASSERT_TRUE(until([&] { return reports.attempts >= 3; }));
    EXPECT_EQ(reports.unsent, 1u);
    config.port = port;
    server = start_web_host(config);
    ASSERT_TRUE(until([&] { return reports.unsent == 0; }));
    EXPECT_EQ(reports.delivered, 1u);
    EXPECT_EQ(reports.refused, 0u);
    EXPECT_EQ(sql("SELECT outcome, staked, returned FROM dealer_hands").size(), 1u);
    EXPECT_EQ(claim(ann, "ann", 400), "1");
    EXPECT_EQ(claim(ann, "ann", 400), "0");
    EXPECT_EQ(sql("SELECT coins FROM players WHERE name = 'ann'").front(), "5100");
    EXPECT_EQ(sql("SELECT amount FROM xp_allowance").front(), "30");
}

TEST_P(MoneyTest, AReportTheWebHostRefusesIsDroppedNotSentAgain) {
    rooms.reset();
    auto c = test_rooms_config(shoe);
    c.webHost = server->baseUrl();
    c.reportKey = "not-the-key-the-web-host-holds";
    rooms = std::make_unique<roomserver::RoomsServer>(c);
    ASSERT_FALSE(rooms->start());
    clientConfig.port = rooms->port();
    Player& ann = sit("ann", 2);
    bet(ann, "ann", 100);
    ASSERT_TRUE(heard(ann, "Game_cards_thrown"));
    table(ann, "register_user_request", "start dealer game", "none", 0);
    ASSERT_TRUE(heard(ann, "show_game_result"));
    const auto& reports = rooms->reportCounts();
    ASSERT_TRUE(until([&] { return reports.refused == 1; }));
    EXPECT_EQ(reports.unsent, 0u);
    EXPECT_EQ(reports.attempts, 1u);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM dealer_hands").front(), "0");
    EXPECT_EQ(claim(ann, "ann", 200), "0");
    EXPECT_EQ(sql("SELECT coins FROM players WHERE name = 'ann'").front(), "4900");
}

INSTANTIATE_TEST_SUITE_P(Storage, MoneyTest, ::testing::Values("sqlite"));

}  // namespace

namespace {

struct HandCase {
    const char* name;
    const char* shoe;  // the player's two cards, the dealer's up card, then every card drawn in order
    std::vector<const char*> moves;
    const char* last;  // the answer that ends the hand for the table
    bool wonA, pushA, wonB;
    int staked, returned;
    int insurance = 0;
};

const char* extension_of(const std::string& move) {
    return move == "card_split" || move == "surrender_game" || move == "insure_game" ? "other_game_request"
                                                                                      : "register_user_request";
}

TEST_P(MoneyTest, ScriptedHandsSettleByTheHouseRulesAndTheWebHostPaysWhatTheyReturned) {
    const HandCase cases[] = {
        {"win", "1:10 2:9 3:7 4:10", {"start dealer game"}, "show_game_result", true, false, false, 100, 200},
        {"push", "1:10 2:8 3:8 4:10", {"start dealer game"}, "show_game_result", false, true, false, 100, 100},
        {"loss with insurance against a dealer blackjack", "1:10 2:7 3:1 4:13", {"insure_game", "start dealer game"},
         "show_game_result", false, false, false, 150, 100, 100},
        {"double", "1:5 2:6 3:7 4:10 1:10", {"double_bet"}, "show_game_result", true, false, false, 200, 400},
        {"split with one hand won", "1:8 2:8 3:9 4:10 1:2 1:5 2:8",
         {"card_split", "give extra card", "start dealer game", "give extra card", "give extra card",
          "start dealer game"},
         "show_game_result", true, false, false, 200, 200},
        // Hand A holds two cards again after its extra one: the double is still refused.
        {"no double after a split", "1:8 2:8 3:9 1:3 2:10 4:8",
         {"card_split", "give extra card", "double_bet", "start dealer game", "give extra card", "start dealer game"},
         "show_game_result", false, false, true, 200, 200},
        // Equal value is not equal rank; the second stand is for a hand B that must not exist.
        {"a ten and a king do not split", "1:10 2:13 3:9 4:8",
         {"card_split", "start dealer game", "start dealer game"},
         "show_game_result", true, false, false, 100, 200},
        {"surrender", "1:10 2:6 3:10", {"surrender_game"}, "surrender_completed", false, false, false, 100, 50},
        {"bust", "1:10 2:6 3:7 4:10 1:10", {"give extra card"}, "show_game_result", false, false, false, 100, 0},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        players.clear();
        rooms.reset();
        auto c = test_rooms_config(k.shoe);
        c.webHost = server->baseUrl();
        c.reportKey = kTestRoomsKey;
        rooms = std::make_unique<roomserver::RoomsServer>(c);
        ASSERT_FALSE(rooms->start());
        clientConfig.port = rooms->port();
        std::string name = "p" + std::to_string(++n);
        Player& p = sit(name, 1);
        bet(p, name, 100);
        ASSERT_TRUE(heard(p, "Game_cards_thrown"));
        for (const char* m : k.moves) {
            table(p, extension_of(m), m, std::string(m) == "start dealer game" ? "none" : "my_bet", 100);
            ASSERT_TRUE(until([&] { return p.room->pendingRequests() == 0; }));
        }
        ASSERT_TRUE(heard(p, k.last));
        const rt::Value& d = p.room->getUserByName(name)->getVariable("user_game_details");
        EXPECT_EQ(d["winner_A"].as_bool(), k.wonA);
        EXPECT_EQ(d["push_A"].as_bool(), k.pushA);
        EXPECT_EQ(d["winner_B"].as_bool(), k.wonB);
        ASSERT_TRUE(until([&] { return !sql("SELECT staked FROM dealer_hands h JOIN players p ON p.id = h.player_id WHERE p.name = '" + name + "'").empty(); }));
        // Recorded without the insurance payout, which is paid at once (the client never claims it).
        EXPECT_EQ(sql("SELECT h.staked || '|' || h.returned FROM dealer_hands h JOIN players p ON p.id = h.player_id "
                      "WHERE p.name = '" + name + "'").front(),
                  std::to_string(k.staked) + "|" + std::to_string(k.returned - k.insurance));
        if (std::string(k.last) == "show_game_result") {
            EXPECT_EQ(claim(p, name, 2 * k.returned + 100), "1");
        }
        // Start 5000, the bet and the extra stakes taken, what the hand returned paid.
        EXPECT_EQ(sql("SELECT coins FROM players WHERE name = '" + name + "'").front(),
                  std::to_string(5000 - k.staked + k.returned));
    }
}

TEST_P(MoneyTest, TwoPlayersAtOneTableEachPlayTheirOwnHandAgainstOneDealer) {
    shoe = "1:10 2:9 1:10 2:7 3:8 4:10";  // ann 19, bob 17, dealer 8 then 10
    TearDown();
    SetUp();
    Player& ann = sit("ann", 0);
    Player& bob = sit("bob", 3);
    bet(ann, "ann", 100);
    bet(bob, "bob", 200);
    ASSERT_TRUE(heard(ann, "Game_cards_thrown"));
    ASSERT_TRUE(heard(bob, "Game_cards_thrown"));
    table(ann, "register_user_request", "start dealer game", "none", 0);
    ASSERT_TRUE(until([&] { return ann.room->pendingRequests() == 0; }));
    // The dealer waits for bob.
    EXPECT_EQ(std::count(ann.log->answers.begin(), ann.log->answers.end(), "get_dealer_cards"), 0);
    table(bob, "register_user_request", "start dealer game", "none", 0);
    ASSERT_TRUE(heard(ann, "show_game_result"));
    ASSERT_TRUE(heard(bob, "show_game_result"));
    EXPECT_TRUE(ann.room->getUserByName("ann")->getVariable("user_game_details")["winner_A"].as_bool());
    EXPECT_FALSE(bob.room->getUserByName("bob")->getVariable("user_game_details")["winner_A"].as_bool());
    // Each sees the other's hand too, and one dealer.
    EXPECT_EQ(rt::to_int(ann.room->getUserByName("bob")->getVariable("user_game_details")["card_weight_A"]), 17);
    EXPECT_EQ(rt::to_int(bob.room->getRoomByName("T1")->getVariable("delearActivity")["total_weight"]), 18);
    EXPECT_EQ(claim(ann, "ann", 200), "1");
    EXPECT_EQ(claim(bob, "bob", 400), "1");  // bob lost: his claim is taken and pays what his hand returned, 0
    EXPECT_EQ(sql("SELECT coins FROM players WHERE name = 'ann'").front(), "5100");
    EXPECT_EQ(sql("SELECT coins FROM players WHERE name = 'bob'").front(), "4800");
}

TEST_P(MoneyTest, LeavingAndComingBackPlaysTheNextHandOnce) {
    shoe = "1:10 2:9 3:7 4:10 1:10 2:8 3:7 4:10";  // two won hands in a row
    TearDown();
    SetUp();
    Player& first = sit("ann", 2);
    bet(first, "ann", 100);
    ASSERT_TRUE(heard(first, "Game_cards_thrown"));
    table(first, "register_user_request", "start dealer game", "none", 0);
    ASSERT_TRUE(heard(first, "show_game_result"));
    EXPECT_EQ(claim(first, "ann", 200), "1");
    // A new visit: a new link, the same signed-in player.
    first.room->logoutAndClose();
    Player again;
    again.web = std::move(first.web);
    again.room = std::make_shared<rooms::RoomClient>(runtime);
    again.log = std::make_unique<ClientLog>(*again.room);
    again.room->connect(clientConfig);
    ASSERT_TRUE(until([&] { return again.room->isConnected(); }));
    again.room->login("ann", "", "BlackJack");
    again.room->joinRoom("T1");
    ASSERT_TRUE(until([&] { return again.room->pendingRequests() == 0; }));
    table(again, "register_user_request", "register my name", "seat_no", 2);
    bet(again, "ann", 100);
    ASSERT_TRUE(heard(again, "Game_cards_thrown"));
    table(again, "register_user_request", "start dealer game", "none", 0);
    ASSERT_TRUE(heard(again, "show_game_result"));
    EXPECT_EQ(std::count(again.log->answers.begin(), again.log->answers.end(), "show_game_result"), 1);
    EXPECT_EQ(claim(again, "ann", 200), "1");
    EXPECT_EQ(sql("SELECT coins FROM players WHERE name = 'ann'").front(), "5200");
}

}  // namespace

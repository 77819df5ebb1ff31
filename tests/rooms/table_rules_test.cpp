// Table rules the room server keeps by itself: a seat belongs to whoever took it first, and a
// hand stands once its turn has run out since the last decision (not since the deal); the
// betting window is told to the whole room while it runs.
#include "support/rooms_fixture.hpp"

namespace {

class TableRulesTest : public RoomsFixture {
protected:
    void table(rooms::RoomClient& c, const char* request, const char* item, int value) {
        c.sendXtMessage("register_user_request", {{"request", request}, {item, value}}, c.getRoomByName("T1"));
    }
    static int count(const ClientLog& log, const std::string& answer) {
        return static_cast<int>(std::count(log.answers.begin(), log.answers.end(), answer));
    }
};

TEST_F(TableRulesTest, ASeatAskedForByTwoPlayersGoesToTheFirst) {
    startServer();
    auto ann = seated("ann");
    auto bob = seated("bob");
    ClientLog annLog(*ann), bobLog(*bob);
    table(*ann, "register my name", "seat_no", 2);
    table(*bob, "register my name", "seat_no", 2);  // at the same moment
    ASSERT_TRUE(until([&] { return ann->pendingRequests() == 0 && bob->pendingRequests() == 0; }));
    EXPECT_EQ(count(bobLog, "seat_taken"), 1);
    EXPECT_EQ(count(annLog, "seat_taken"), 0);
    ASSERT_TRUE(until([&] {
        auto u = bob->getUserByName("ann");
        return u && rt::to_int(u->getVariable("user_game_details")["seat_no"]) == 2;
    }));
    table(*bob, "register my name", "seat_no", 3);
    ASSERT_TRUE(until([&] { return bob->pendingRequests() == 0; }));
    EXPECT_EQ(count(bobLog, "seat_taken"), 1);
}

TEST_F(TableRulesTest, TheBettingWindowIsSharedWithTheRoomUntilTheDeal) {
    startServer();
    auto ann = seated("ann");
    auto bob = seated("bob");
    ClientLog annLog(*ann);
    table(*ann, "register my name", "seat_no", 1);
    table(*bob, "register my name", "seat_no", 2);
    auto betting = [&](rooms::RoomClient& c) { return c.getRoomByName("T1")->getVariable("betting"); };
    table(*ann, "this is my bet", "my_bet", 100);
    // bob, seated and not yet betting, learns how long he has, and ann's stake.
    ASSERT_TRUE(until([&] { return betting(*bob).is_record() && betting(*bob)["open"].is_bool() && betting(*bob)["open"].as_bool(); }));
    EXPECT_EQ(rt::to_int(betting(*bob)["ms_left"]), 8000);
    ASSERT_TRUE(until([&] {
        auto u = bob->getUserByName("ann");
        return u && rt::to_int(u->getVariable("user_game_details")["my_bet"]) == 100;
    }));
    EXPECT_EQ(count(annLog, "Game_cards_thrown"), 0);
    table(*bob, "this is my bet", "my_bet", 200);
    ASSERT_TRUE(until([&] { return count(annLog, "Game_cards_thrown") == 1; }));
    ASSERT_TRUE(until([&] { return !betting(*ann)["open"].as_bool(); }));
    EXPECT_EQ(rt::to_int(betting(*ann)["ms_left"]), 0);
}

TEST_F(TableRulesTest, TheTurnLimitCountsFromTheLastDecision) {
    auto c = test_rooms_config("1:2 2:3 3:7 1:2 4:10 4:10");  // 5, a 2 (7), the dealer's 10 (17)
    c.table.turnMs = 1500;
    startServer(c);
    auto ann = seated("ann");
    ClientLog log(*ann);
    table(*ann, "register my name", "seat_no", 1);
    table(*ann, "this is my bet", "my_bet", 100);
    ASSERT_TRUE(until([&] { return count(log, "Game_cards_thrown") == 1; }));
    auto dealt = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    table(*ann, "give extra card", "my_bet", 100);
    ASSERT_TRUE(until([&] { return count(log, "extra_game_card") == 1; }));
    // Past the deal's limit, inside the decision's: the hand is still the player's.
    std::this_thread::sleep_until(dealt + std::chrono::milliseconds(1800));
    runtime.advanceFrames(2);
    EXPECT_EQ(count(log, "get_dealer_cards"), 0);
    // Then it stands by itself.
    ASSERT_TRUE(until([&] { return count(log, "show_game_result") == 1; }));
}

}  // namespace

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "MiniGame/Mankatha/Mangatha.hpp"
#include "common/status_line.hpp"
#include "runtime/log.hpp"
#include "runtime/text_field.hpp"
#include "support/app_fixture.hpp"
#include "web_server.hpp"

namespace fs = std::filesystem;

namespace {

/// The Andar Bahar table on the root clip, from the package the build made, with no game
/// server behind it (its game-id call goes unanswered).
class TableTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        beforeStart();
        start();
        runtime->advanceFrames(1);
        std::ifstream in(fs::path(ORVANTA_ASSETS_DIR) / "android/manpattan/game-1", std::ios::binary);
        std::string s((std::istreambuf_iterator<char>(in)), {});
        ASSERT_EQ(runtime->art().loadPackage(rt::Bytes(s.begin(), s.end()),
                                             runtime->settings().get("package_sha256_mankatha")),
                  std::nullopt);
        Globe& g = Globe::self();
        g.userName = "ann";
        g.user_coins = 5000;
        art = runtime->art().build("game-1");
        g.manga = art.get();
        root().getChildByName("holder_mc")->addChild(art);
        table = Mangatha::create();
        find("block_mc")->visible = false;
    }
    void TearDown() override {
        table.reset();
        AppFixture::TearDown();
    }
    virtual void beforeStart() {}
    std::string text(const std::string& path) {
        auto* t = dynamic_cast<rt::TextField*>(find(path));
        return t ? t->text : "<none>";
    }
    /// Holds a finger on `path` for `frames` frames.
    /// Holds the finger on `path` for `ms`, then lifts it.
    void hold(const std::string& path, double ms) {
        rt::Point p = find(path)->getBounds().center();
        runtime->input().pointerDown(p);
        runtime->advance(ms);
        runtime->input().pointerUp(p);
    }
    /// Taps `path` `n` times.
    void taps(const std::string& path, int n) {
        for (int i = 0; i < n; ++i) tap(path);
    }
    void tapDeck() {
        tap("cont.card_ref");
        runtime->advance(400);  // the card's move
    }

    rt::Element::Ptr art;
    std::shared_ptr<Mangatha> table;
};

TEST_F(TableTest, ATapIsOneStepAndAHoldRepeatsSteadilyWithinTheLimits) {
    tap("Andar_Bet.plus_mc");
    EXPECT_EQ(table->BetAmnt1, 100);
    hold("Andar_Bet.plus_mc", 300);  // shorter than the pause before repeating: one step
    EXPECT_EQ(table->BetAmnt1, 200);
    hold("Andar_Bet.plus_mc", 950);  // one at once, then one at 0.5, 0.6 ... 0.9 s
    EXPECT_EQ(table->BetAmnt1, 800);
    EXPECT_EQ(text("AndarBet_txt"), "800");
    runtime->advance(1000);  // released: nothing moves on
    EXPECT_EQ(table->BetAmnt1, 800);
    hold("Andar_Bet.plus_mc", 30000);
    EXPECT_EQ(table->BetAmnt1, 20000);
    EXPECT_EQ(text("AndarBet_txt"), "20000");
    tap("Bahar_Bet.plus_mc");
    EXPECT_EQ(table->BetAmnt2, 100);
    taps("Bahar_Bet.minus_mc", 3);
    EXPECT_EQ(table->BetAmnt2, 0);
    EXPECT_EQ(text("BaharBet_txt"), "0");
}

TEST_F(TableTest, DealChecksTheBalanceThenTheStakes) {
    Globe& g = Globe::self();
    // Not enough coins: the coin alert, nothing taken.
    g.user_coins = 15000;
    tap("Max_Bet1");
    tap("deal_mc");
    EXPECT_TRUE(find("Coin_alert")->visible);
    EXPECT_EQ(text("Coin_alert.msg_txt"), "Coins not enough to bet Purchaes coin to Bet");
    EXPECT_EQ(g.user_coins, 15000);
    EXPECT_EQ(table->BetAmnt1, 20000);
    tap("Coin_alert.ok_btn");
    runtime->advance(2100);
    EXPECT_DOUBLE_EQ(find("Coin_alert")->y, -750);
    // No stake at all, even with no coins: the no-stake popup.
    hold("Andar_Bet.minus_mc", 30000);
    g.user_coins = 0;
    tap("deal_mc");
    EXPECT_TRUE(find("Bet_Popup")->visible);
    tap("Bet_Popup.Okay_btn");
    EXPECT_FALSE(find("Bet_Popup")->visible);
    // Exactly the balance: accepted, the deck shows and the controls stop reacting.
    g.user_coins = 500;
    taps("Andar_Bet.plus_mc", 5);
    tap("deal_mc");
    EXPECT_EQ(g.user_coins, 0);
    EXPECT_EQ(text("topHud_mc.coin_txt"), "0");
    EXPECT_FALSE(find("deal_mc")->visible);
    EXPECT_FALSE(find("Max_Bet1")->visible);
    for (rt::Element* c : g.cardArray) EXPECT_TRUE(c->visible);
    taps("Andar_Bet.plus_mc", 3);
    EXPECT_EQ(table->BetAmnt1, 500);
}

TEST_F(TableTest, TheJokerThenBaharThenAndarUntilTheRankMatches) {
    Globe& g = Globe::self();
    taps("Bahar_Bet.plus_mc", 2);
    tap("deal_mc");
    // The server's deal: joker club_7, then spade_3 to Bahar, heart_7 to Andar. (Without a
    // server the joker report is made again and again: the table never deals by itself.)
    runtime->sound().clearPlayed();
    tapDeck();
    auto& deck = *table->cards;
    EXPECT_FALSE(deck.jokerOpen);
    deck.joker_response(rt::Record{{"message", "1"}, {"joker", "club_7"}, {"cards", rt::List{"spade_3", "heart_7"}}});
    EXPECT_TRUE(deck.jokerOpen);
    EXPECT_EQ(deck.jokerNum, "7");
    EXPECT_EQ(runtime->sound().played().size(), 1u);
    EXPECT_NE(find("cont.club_7"), nullptr);
    tapDeck();
    EXPECT_EQ(deck.Bcards, std::vector<std::string>{"s3"});
    EXPECT_FALSE(find("gover_mc")->visible);
    tapDeck();
    EXPECT_EQ(deck.Acards, std::vector<std::string>{"h7"});
    EXPECT_TRUE(deck.ended());
    EXPECT_TRUE(find("gover_mc")->visible);
    EXPECT_EQ(text("gover_mc.status"), "ANDAR WINS");
    EXPECT_TRUE(find("gover_mc.Andar_Win")->visible);
    EXPECT_FALSE(find("gover_mc.Bahar_win")->visible);
    EXPECT_EQ(g.user_coins, 4800);  // only Bahar was staked: nothing comes back
    EXPECT_DOUBLE_EQ(g.lossAmount, 200);
    EXPECT_TRUE(find("Max_Bet1")->visible);  // the table's Reset on "Play Again"
}

TEST_F(TableTest, OnlyTheTopCardOfThePileDeals) {
    taps("Bahar_Bet.plus_mc", 2);
    tap("deal_mc");
    runtime->sound().clearPlayed();
    rt::Element* lower = Globe::self().cardArray.front();  // card 1, at the bottom of the pile
    rt::Event press(rt::pointer::DOWN);
    lower->dispatchBubbling(press);
    runtime->advance(400);
    EXPECT_EQ(runtime->sound().played().size(), 1u);  // the card sound, nothing else
    EXPECT_FALSE(table->cards->jokerOpen);
    EXPECT_EQ(table->cards->indexNum, 52);
}

// The first tap sends the stakes; the answer, here handed over while the joker is still on
// its way to its slot, deals the round.
TEST_F(TableTest, TheJokerReportsAnswerDealsTheRoundCardByCard) {
    Globe& g = Globe::self();
    hold("Bahar_Bet.plus_mc", 2);
    tap("deal_mc");
    tap("cont.card_ref");
    auto& deck = *table->cards;
    EXPECT_FALSE(deck.jokerOpen);
    deck.joker_response(rt::Record{{"message", "1"}, {"joker", "club_7"}, {"cards", rt::List{"spade_3", "heart_7"}}});
    runtime->advance(400);
    EXPECT_TRUE(deck.jokerOpen);
    EXPECT_EQ(deck.jokerNum, "7");
    EXPECT_NE(find("cont.club_7"), nullptr);
    EXPECT_EQ(g.soltaireCards.size(), 52u);
    tapDeck();
    tapDeck();
    EXPECT_EQ(deck.Bcards, std::vector<std::string>{"s3"});
    EXPECT_EQ(deck.Acards, std::vector<std::string>{"h7"});
    EXPECT_TRUE(deck.ended());
    EXPECT_EQ(text("gover_mc.status"), "ANDAR WINS");
}

/// The table before a game server that takes every call and answers none (the kernel accepts
/// the connection; nobody reads it), each call failing after a fifth of a second: a call just
/// made is still waiting for its answer until time passes.
class SilentServerTableTest : public TableTest {
protected:
    void beforeStart() override {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(::listen(listener, 16), 0);
        socklen_t n = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
        runtime->settings().set("web_host", "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
        runtime->settings().set("http_timeout_ms", "200");
    }
    void TearDown() override {
        TableTest::TearDown();
        if (listener >= 0) ::close(listener);
    }
    int listener = -1;
};

TEST_F(SilentServerTableTest, AJokerThatArrivesBeforeTheAnswerWaitsFaceDownInItsSlot) {
    hold("Bahar_Bet.plus_mc", 2);
    tap("deal_mc");
    tap("cont.card_ref");
    auto& deck = *table->cards;
    ASSERT_FALSE(deck.dealAnswered());
    // The joker's move ends before the answer: nothing is turned up, the table takes no taps.
    rt::Element* joker = Globe::self().cardArray.back();
    runtime->tweens().killTweensOf(joker);
    deck.cards_open(*joker);
    EXPECT_FALSE(deck.jokerOpen);
    EXPECT_TRUE(joker->visible);
    EXPECT_FALSE(find("cont")->mouseChildren);
    EXPECT_TRUE(Globe::self().manga->mouseChildren);  // the way back to the lobby stays open
    deck.joker_response(rt::Record{{"message", "1"}, {"joker", "club_7"}, {"cards", rt::List{"heart_7"}}});
    EXPECT_TRUE(deck.jokerOpen);
    EXPECT_EQ(deck.jokerNum, "7");
    EXPECT_FALSE(joker->visible);
    EXPECT_TRUE(find("cont")->mouseChildren);
}

TEST_F(TableTest, AnAnswerWhoseDealIsNoRoundLeavesTheTablesOwnShuffle) {
    Globe& g = Globe::self();
    hold("Bahar_Bet.plus_mc", 2);
    tap("deal_mc");
    auto own = g.soltaireCards;
    tap("cont.card_ref");
    const rt::Record broken[] = {
        {{"message", "1"}, {"joker", "club_7"}, {"cards", rt::List{"spade_3", "heart_9"}}},  // no match at the end
        {{"message", "1"}, {"joker", "club_7"}, {"cards", rt::List{"heart_7", "spade_7"}}},  // a match before it
        {{"message", "1"}, {"joker", "club_7"}, {"cards", rt::List{"club_7"}}},              // the joker twice
        {{"message", "1"}, {"cards", rt::List{"heart_7"}}},                                  // no joker
        {{"message", "0"}, {"joker", "club_7"}, {"cards", rt::List{"heart_7"}}},             // not dealt
    };
    for (const auto& answer : broken) {
        table->cards->joker_response(answer);
        EXPECT_EQ(g.soltaireCards, own) << rt::log::redacted(rt::Value(answer));
    }
}

TEST_F(TableTest, AJokerAnswerOfTwoShowsTheStatusPanelForAWhile) {
    taps("Bahar_Bet.plus_mc", 2);
    tap("deal_mc");
    tapDeck();
    table->cards->joker_response(rt::Record{{"message", "2"}});
    EXPECT_TRUE(find("status_result")->visible);
    EXPECT_EQ(text("status_result.msg"), "You Dont Have Enough Coins To Bet");
    tapDeck();  // the round goes on
    EXPECT_EQ(table->cards->Bcards.size(), 1u);
    runtime->advance(3100);
    EXPECT_FALSE(find("status_result")->visible);
}

TEST_F(TableTest, TheTopBarComesDownForThreeTicksAndOneCountdownAtATime) {
    tap("scroller_mc");
    runtime->advance(1000);
    EXPECT_DOUBLE_EQ(find("topHud_mc")->y, 0);
    tap("scroller_mc");  // while it runs: ignored
    runtime->advance(2000);
    EXPECT_EQ(table->timer_count, 0);
    runtime->advance(1100);
    EXPECT_DOUBLE_EQ(find("topHud_mc")->y, -120);
}

TEST_F(TableTest, TheSharedCoinAlertKeepsNoHandlerOfTheTable) {
    // The alert is the main stage's: its OK outlives the table, so the table takes back what
    // it put there once OK is tapped.
    rt::Element* ok = find("Coin_alert.ok_btn");
    ASSERT_NE(ok, nullptr);
    const std::size_t before = ok->listenerCount(rt::pointer::CLICK);
    Globe::self().user_coins = 50;
    tap("Andar_Bet.plus_mc");
    tap("deal_mc");
    EXPECT_EQ(ok->listenerCount(rt::pointer::CLICK), before + 1);
    tap("Coin_alert.ok_btn");
    EXPECT_EQ(ok->listenerCount(rt::pointer::CLICK), before);
    runtime->advance(2100);  // the alert slides away
    tap("deal_mc");  // shown again: one handler, not two
    EXPECT_EQ(ok->listenerCount(rt::pointer::CLICK), before + 1);
    tap("Coin_alert.ok_btn");
    EXPECT_EQ(ok->listenerCount(rt::pointer::CLICK), before);
}

TEST_F(TableTest, LeavingAsksFirstThenClosesTheGame) {
    bool closed = false;
    struct Listener {
        bool* closed;
        void on(DataEvent& e) {
            if (rt::message_is(e.customData.get("message"), "Close Mangatha")) *closed = true;
        }
    } listener{&closed};
    Globe::self().custom_dispatcher.addEventListener(DataEvent::DATA_RECEIVED, &listener, &Listener::on);
    tap("scroller_mc");
    runtime->advance(1000);
    tap("topHud_mc.back_btn");
    runtime->advance(2100);
    EXPECT_DOUBLE_EQ(find("gameclose_mc")->y, -300);
    tap("gameclose_mc.no_mc");
    runtime->advance(2100);
    EXPECT_DOUBLE_EQ(find("gameclose_mc")->y, -1500);
    EXPECT_FALSE(closed);
    tap("scroller_mc");
    runtime->advance(1000);
    tap("topHud_mc.back_btn");
    runtime->advance(2100);
    tap("gameclose_mc.yes_mc");
    EXPECT_TRUE(closed);
    EXPECT_TRUE(Globe::self().cardArray.empty());
    // The old table no longer hears the bus: its Reset would show the max-stake buttons.
    find("Max_Bet1")->visible = false;
    Globe::self().custom_dispatcher.getData(rt::Record{{"message", "Play Again"}});
    EXPECT_FALSE(find("Max_Bet1")->visible);
    Globe::self().custom_dispatcher.detachAll(&listener);
}

}  // namespace

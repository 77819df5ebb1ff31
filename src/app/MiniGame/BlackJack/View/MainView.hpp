#pragma once
// The blackjack table's view: every reaction of the table art to the player and to the room
// server's answers, from taking a seat to the result, the next hand and leaving.

#include <cstdint>
#include <memory>

#include "MiniGame/BlackJack/Common/CardSplitter.hpp"
#include "MiniGame/BlackJack/Controller/Controller.hpp"
#include "MiniGame/BlackJack/Model/Model.hpp"
#include "MiniGame/BlackJack/View/table_company.hpp"
#include "common/FaceBook_share.hpp"
#include "custom_event/DataEvent.hpp"
#include "runtime/scheduler.hpp"
#include "rules/blackjack/seat_hand.hpp"
#include "runtime/value.hpp"

namespace blackjack {

class MainView : public std::enable_shared_from_this<MainView> {
public:
    MainView(Model& mdl, Controller& ctr);
    ~MainView();
    MainView(const MainView&) = delete;
    MainView& operator=(const MainView&) = delete;

    /// Opens the table for seating. Make the view with std::make_shared: from here it hears
    /// the bus weakly, so a visit that ends inside a delivery is not called after it is gone.
    void start_blackJack();

    // Seating and betting.
    void sitinChair(rt::Event& e);
    void BET_COINS(rt::Event& e);
    void betEvent(rt::Event& e);
    void BET_OKAY(rt::Event& e);
    void topHud(rt::Event& e);
    void responseGameId(const rt::Record& answer);

    // Playing a hand.
    void attachCard(rt::Event& e);
    void attach_dealer_card(rt::Event& e);
    void splitConform(rt::Event& e);
    void changeHolders(rt::Event& e);
    void insureGame(rt::Event& e);
    void bustedEvent(rt::Event& e);
    void cardThrowEvent(rt::Event& e);
    void handleInsurance(rt::Event& e);
    void betRefused(rt::Event& e);
    void stakeRefused(rt::Event& e);
    void seatTaken(rt::Event& e);

    // Results, the next hand and leaving.
    void showResult(rt::Event& e);
    void surrenderGame(rt::Event& e);
    void win_response(const rt::Record& answer);
    void restartGame(rt::Event& e);
    void Facebook_Share(rt::Event& e);
    void closeGame(rt::Event& e);
    void close_OK(rt::Event& e);

    double Bet_Amt = static_cast<double>(bj::kBet.min);
    std::int32_t bet1 = 0;
    bool timer_stopped = false;
    bool insureCheck = false;
    rt::Record user_obj;
    double totBetAmt = 0;
    int timer_count = 0;

private:
    using Handler = void (MainView::*)(rt::Event&);
    void arm(rt::Element* button, Handler h);
    void disarm(rt::Element* button, Handler h);
    void armPlay(const char* name);
    void disarmPlay(const char* name);
    void showPlay(const char* name, bool on);
    void slide(rt::Element* e, double x, double y, double seconds, bool elastic);
    void draggable(rt::Element* panel, bool on);
    void onDragStart(rt::Event& e);
    void onDragStop(rt::Event& e);
    void onHudTick(rt::Event& e);
    void onBus(DataEvent& e);
    void showTotals(bool on);
    void showSplitTotal(bool on);
    void showCoins();
    /// Takes the coins the servers settled from the player's user variables and shows them
    /// on the chair, the top bar and the lobby ("pending" while a hand's coins are not booked).
    /// Gives whether they are booked.
    bool serverCoins();
    void coinAlert();
    /// The stake under the player's chair once the bet is placed (hidden with 0).
    void showStake(std::int64_t stake);
    /// Highlights the winning hands of the result.
    void celebrate();
    void settleHand(const char* won, const char* push, const char* text_won, const char* text_push,
                    const char* text_lost, std::string& text);
    /// The hand is over: the play buttons stop and an insurance offer still open goes with it.
    void endHand();
    /// Whether the room server would take a surrender now: two cards, no decision made.
    bool surrenderOpen() const;
    /// The dealer's hand is a blackjack: 21 on exactly two cards.
    bool dealerBlackjack() const;
    void leave();

    Model& _mdl;
    Controller& _ctr;
    CardSplitter splitter_;
    std::shared_ptr<FaceBook_share> share_;
    std::unique_ptr<rt::Timer> hud_Timer;
    std::unique_ptr<TableCompany> company_;  // everyone else at the table
    bool closed_ = false;
    bool stakeDoubled_ = false;  // the last extra stake asked for doubled my_bet
};

}  // namespace blackjack

// The table's view: the result, the surrender, the next hand and leaving the table.
#include "MiniGame/BlackJack/Common/GameVars.hpp"
#include "common/app_sound.hpp"
#include "MiniGame/BlackJack/Common/table_parts.hpp"
#include "MiniGame/BlackJack/Common/variable_spliter.hpp"
#include "MiniGame/BlackJack/View/MainView.hpp"
#include "common/Globe.hpp"
#include "common/RoomLink.hpp"
#include "common/call_once.hpp"
#include "rules/blackjack/seat_hand.hpp"
#include "runtime/clip.hpp"
#include "runtime/runtime.hpp"

namespace blackjack {

namespace {
const char* kPlayButtons[] = {"hit_mc", "stand_mc", "double_mc", "split_mc", "surrender_mc"};
// The result panel sits in the strip under the seats, so the hands and their totals stay in view.
constexpr double kResultX = 140, kResultY = 378;

void place(rt::Element* e, double x, double y) {
    if (!e) return;
    e->x = x;
    e->y = y;
}
}  // namespace

void MainView::settleHand(const char* won, const char* push, const char* text_won, const char* text_push,
                          const char* text_lost, std::string& text) {
    // The coins come from the servers (serverCoins); this only words the result and sums the
    // return the acknowledgement names and the experience follows.
    int bet = GameVars::self().my_bet;
    if (record_flag(user_obj, won)) {
        totBetAmt += 2 * bet;
        text += text_won;
    } else if (record_flag(user_obj, push)) {
        totBetAmt += bet;
        text += text_push;
    } else {
        text += text_lost;
    }
}

void MainView::showResult(rt::Event&) {
    Globe& g = Globe::self();
    if (!g.Global_Link || !g.Global_Link->link_user) return;  // before the first deal of the visit
    insureCheck = false;
    // An offer left unanswered goes with its hand: the next one may not show an ace.
    if (rt::Element* offer = part("insurance_mc")) {
        draggable(offer, false);
        place(offer, 0, -600);
    }
    for (const char* b : kPlayButtons) disarmPlay(b);
    showPlay("surrender_mc", false);
    user_obj = user_record(g.Global_Link->link_user->getVariable("user_game_details"));
    totBetAmt = 0;
    std::string text;
    settleHand("winner_A", "push_A", "Player Won A", "Player push A", "Dealer Won A", text);
    if (record_flag(user_obj, "split_executed"))
        settleHand("winner_B", "push_B", "   Player Won B", "   Player Push B", "   Dealer Won B", text);
    setText(part("win_mc.win_txt"), text);
    bool split = record_flag(user_obj, "split_executed");
    bool won = record_flag(user_obj, "winner_A") || (split && record_flag(user_obj, "winner_B"));
    bool pushed = record_flag(user_obj, "push_A") && (!split || record_flag(user_obj, "push_B"));
    if (won || !pushed) app_sound(won ? "win" : "lose");  // a push is neither
    rt::Element* panel = part("win_mc");
    place(panel, kResultX, kResultY);
    if (panel && panel->parent()) panel->parent()->bringToFront(panel);
    draggable(panel, true);
    arm(part("win_mc.ok_btn"), &MainView::restartGame);
    serverCoins();
    stakeDoubled_ = false;
    call_once("palvena/palvena_blackjack/blackDetails",
              {{"userName", g.userName ? rt::Value(*g.userName) : rt::Value(rt::Null{})},
               {"blackjackGameId", g.roundStr.value_or("")},
               {"type", "win"},
               {"winMoney", totBetAmt}},
              [this](const rt::Record& a) { win_response(a); });
}

void MainView::win_response(const rt::Record&) {
    int award = static_cast<int>(bj::hand_experience(static_cast<std::int64_t>(totBetAmt)));
    Globe::self().lvl_manage.award(award, [](bool ok) {
        if (!ok || !table()) return;  // the player may have left meanwhile
        Globe& g = Globe::self();
        setText(part("topHud_mc.gold_txt"), Globe::coinsText(g.Gold_Coin));
        if (auto* bar = dynamic_cast<rt::Clip*>(part("topHud_mc.loader_mc"))) bar->gotoAndStop(g.percentage);
    });
}

void MainView::surrenderGame(rt::Event&) {
    for (const char* b : {"hit_mc", "stand_mc", "double_mc", "split_mc"}) disarmPlay(b);
    setText(part("win_mc.win_txt"), "Player Surrender the Game...");
    rt::Element* panel = part("win_mc");
    place(panel, kResultX, kResultY);
    if (panel && panel->parent()) panel->parent()->bringToFront(panel);
    draggable(panel, true);
    arm(part("win_mc.FB_Share"), &MainView::Facebook_Share);
    arm(part("win_mc.ok_btn"), &MainView::restartGame);
    serverCoins();
}

void MainView::restartGame(rt::Event&) {
    if (!table()) return;
    draggable(part("win_mc"), false);
    show(part("Bet_Amount"), true);
    setText(part("Bet_Amount.Bet_coin"), "100");
    bet1 = 0;
    Bet_Amt = 100;
    disarm(chairPart("max_mc"), &MainView::betEvent);
    for (const char* b : kPlayButtons) disarmPlay(b);
    timer_stopped = true;
    _ctr.registerUser();
    empty_holder("banker_mc");
    empty_holder("card_mc");
    empty_holder("splitCards_mc");
    for (const char* t : {"bust_txt", "value_txt", "cardweight_txt"}) setText(chairPart(t), "");
    show(chairPart("bust_txt"), false);
    setText(part("dealer_txt"), "");
    showPlay("max_mc", true);
    arm(chairPart("max_mc"), &MainView::betEvent);
    place(part("win_mc"), 816.25, -33.95);
    showTotals(false);
}

void MainView::Facebook_Share(rt::Event&) {
    rt::Clip* root = Globe::self().realStage;
    rt::Runtime* r = root ? root->runtime() : nullptr;
    std::string host = r ? r->settings().get("web_host") : "";
    share_->init({{"intro", "LUMVEX STUDIOS"},
                  {"caption", "ORVANTA"},
                  {"description", "BLACKJACK WINNER"},
                  {"url", r ? r->settings().get("store_link") : ""},
                  {"image", host + "/lumvex_assets/FB_SHARE/FBBlackJackWinnericon.png"}});
}

void MainView::closeGame(rt::Event&) {
    rt::Element* dialog = part("gameclose_mc");
    if (dialog && dialog->parent()) dialog->parent()->bringToFront(dialog);
    slide(dialog, 0, -300, 2, true);
    arm(part("gameclose_mc.yes_mc"), &MainView::close_OK);
    arm(part("gameclose_mc.no_mc"), &MainView::close_OK);
}

void MainView::close_OK(rt::Event& e) {
    if (!e.currentTarget) return;
    if (e.currentTarget->name == "no_mc") return slide(part("gameclose_mc"), 0, -1100, 2, true);
    if (e.currentTarget->name != "yes_mc") return;
    leave();
    Globe::self().custom_dispatcher.getData({{"message", "Close Blackjack"}});
}

void MainView::onBus(DataEvent& e) {
    if (rt::message_is(e.customData.get("message"), "Close Blackjack")) leave();
}

void MainView::leave() {
    if (closed_) return;
    closed_ = true;
    disarm(chairPart("max_mc"), &MainView::betEvent);
    for (const char* b : kPlayButtons) disarmPlay(b);
    if (hud_Timer) hud_Timer->stop();
    Globe::self().var_splitter->removeEventListener(variable_spliter::USER_BUSTED, this, &MainView::bustedEvent);
}

}  // namespace blackjack

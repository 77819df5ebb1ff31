// The table's view: the result, the surrender, the next hand and leaving the table.
#include "MiniGame/BlackJack/Common/CardBase.hpp"
#include "MiniGame/BlackJack/Common/GameVars.hpp"
#include "MiniGame/BlackJack/Common/stake_chips.hpp"
#include "MiniGame/BlackJack/Common/table_parts.hpp"
#include "MiniGame/BlackJack/Common/variable_spliter.hpp"
#include "MiniGame/BlackJack/View/MainView.hpp"
#include "common/Globe.hpp"
#include "common/app_sound.hpp"
#include "common/RoomLink.hpp"
#include "common/call_once.hpp"
#include "common/table_motion.hpp"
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

void MainView::celebrate() {
    // The winning hands glow; a won round gets a burst of stars over the cards.
    rt::Element* c = chair();
    rt::Element* panel = part("win_mc");
    if (!c || !panel || panel->x != kResultX) return;  // the next hand began meanwhile
    table_motion::clear_glows(*c);
    bool any = false;
    // After a split the hand played last (B) lies in card_mc and hand A beside it.
    const bool split = record_flag(user_obj, "split_executed");
    const std::pair<const char*, const char*> hands[] = {{"winner_A", split ? "splitCards_mc" : "card_mc"},
                                                         {"winner_B", split ? "card_mc" : "splitCards_mc"}};
    for (const auto& [flag, holder] : hands) {
        rt::Element* h = c->getChildByName(holder);
        if (!h || !h->numChildren() || !record_flag(user_obj, flag)) continue;
        table_motion::glow(*h);
        any = true;
    }
    rt::Element* cards = c->getChildByName(hands[record_flag(user_obj, "winner_A") ? 0 : 1].second);
    if (any && cards && table()) {
        rt::Rect b = cards->getBounds();
        table_motion::burst(*table(), {b.x + b.w / 2, b.y + b.h / 2});
    }
}

void MainView::endHand() {
    insureCheck = false;
    // An offer left unanswered goes with its hand: the next one may not show an ace.
    if (rt::Element* offer = part("insurance_mc")) {
        draggable(offer, false);
        place(offer, 0, -600);
    }
    for (const char* b : kPlayButtons) disarmPlay(b);
    showPlay("surrender_mc", false);
}

bool MainView::dealerBlackjack() const {
    Globe& g = Globe::self();
    if (!g.Global_Link || !g.Global_Link->link_Room) return false;
    const rt::Value& cards = g.Global_Link->link_Room->getVariable("banker_card");
    const rt::Value& activity = g.Global_Link->link_Room->getVariable("delearActivity");
    return cards.is_list() && cards.as_list().size() == 2 && activity.is_record() &&
           rt::to_int(activity["total_weight"]) == 21;
}

void MainView::showResult(rt::Event&) {
    Globe& g = Globe::self();
    if (!g.Global_Link || !g.Global_Link->link_user) return;  // before the first deal of the visit
    endHand();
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
    if (rt::Runtime* rt = table() ? table()->runtime() : nullptr) {
        // The highlight waits for the dealer's last cards to land.
        std::weak_ptr<MainView> self = weak_from_this();
        rt->delayedCall(1000 * table_motion::deal_settles_in(*table()), [self] {
            if (auto v = self.lock(); v && table()) v->celebrate();
        });
    }
    rt::Element* panel = part("win_mc");
    place(panel, kResultX, kResultY);
    if (panel && panel->parent()) panel->parent()->bringToFront(panel);
    draggable(panel, true);
    arm(part("win_mc.ok_btn"), &MainView::restartGame);
    serverCoins();
    stakeDoubled_ = false;
    if (auto& link = g.Global_Link) link->stakeInPlay = 0;  // settled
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
    Globe& g = Globe::self();
    if (!g.Global_Link || !g.Global_Link->link_user) return;  // before the first deal of the visit
    endHand();
    user_obj = user_record(g.Global_Link->link_user->getVariable("user_game_details"));
    // The surrender is late: it is answered with the dealer's hand, whose blackjack takes the
    // whole stake (and pays the insurance, if taken).
    std::string text = "Player Surrender the Game...";
    if (dealerBlackjack())
        text = record_flag(user_obj, "insurance") ? "Surrender Lost   Insurance Paid"
                                                  : "Dealer Blackjack: Surrender Lost";
    setText(part("win_mc.win_txt"), text);
    app_sound("lose");  // half the stake at best
    rt::Element* panel = part("win_mc");
    place(panel, kResultX, kResultY);
    if (panel && panel->parent()) panel->parent()->bringToFront(panel);
    draggable(panel, true);
    arm(part("win_mc.FB_Share"), &MainView::Facebook_Share);
    arm(part("win_mc.ok_btn"), &MainView::restartGame);
    serverCoins();
    if (auto& link = Globe::self().Global_Link) link->stakeInPlay = 0;  // settled
}

void MainView::restartGame(rt::Event&) {
    if (!table()) return;
    draggable(part("win_mc"), false);
    show(part("Bet_Amount"), true);
    bet1 = 0;
    Bet_Amt = static_cast<double>(bj::kBet.min);
    setText(part("Bet_Amount.Bet_coin"), rt::number_text(Bet_Amt));
    disarm(chairPart("max_mc"), &MainView::betEvent);
    for (const char* b : kPlayButtons) disarmPlay(b);
    timer_stopped = true;
    _ctr.registerUser();
    clear_hands();
    if (rt::Element* c = chair()) show_stake(*c, 0);
    for (const char* t : {"bust_txt", "value_txt", "cardweight_txt"}) setText(chairPart(t), "");
    show(chairPart("bust_txt"), false);
    setText(part("dealer_txt"), "");
    showPlay("max_mc", true);
    arm(chairPart("max_mc"), &MainView::betEvent);
    place(part("win_mc"), 816.25, -33.95);
    showTotals(false);
    showStake(0);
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
    company_.reset();
    Globe::self().var_splitter->removeEventListener(variable_spliter::USER_BUSTED, this, &MainView::bustedEvent);
}

}  // namespace blackjack

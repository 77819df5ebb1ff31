// The table's view: the deal, the player's decisions, insurance and the dealer's cards.
#include "MiniGame/BlackJack/Common/GameVars.hpp"
#include "MiniGame/BlackJack/Common/table_parts.hpp"
#include "MiniGame/BlackJack/Common/variable_spliter.hpp"
#include "MiniGame/BlackJack/View/MainView.hpp"
#include "common/Globe.hpp"
#include "common/RoomLink.hpp"

namespace blackjack {

void MainView::attachCard(rt::Event&) {
    Globe& g = Globe::self();
    user_obj = g.var_splitter->split_user_variables();
    g.var_splitter->split_room_variables();
    if (g.Global_Link && g.Global_Link->link_Room && !insureCheck) {
        const rt::Value& activity = g.Global_Link->link_Room->getVariable("delearActivity");
        if (activity.is_record() && rt::to_int(activity["total_weight"]) == 11) {
            insureCheck = true;
            rt::Element* panel = part("insurance_mc");
            slide(panel, 0, -100, 2, true);
            draggable(panel, true);
            showPlay("surrender_mc", false);
            arm(part("insurance_mc.ok_btn"), &MainView::handleInsurance);
            arm(part("insurance_mc.cancel_btn"), &MainView::handleInsurance);
        }
    }
    if (record_flag(user_obj, "split_executed")) showSplitTotal(true);
    for (const char* b : {"hit_mc", "stand_mc", "double_mc", "surrender_mc"}) armPlay(b);
    bool split = record_flag(user_obj, "split");
    showPlay("split_mc", split);
    if (split) armPlay("split_mc");
}

void MainView::handleInsurance(rt::Event& e) {
    if (!e.currentTarget) return;
    if (e.currentTarget->name == "ok_btn") _ctr.getInsurance();
    if (rt::Element* panel = part("insurance_mc")) {
        draggable(panel, false);
        panel->x = 0;
        panel->y = -400;
    }
}

void MainView::insureGame(rt::Event&) {
    Globe::self().user_coins -= GameVars::self().my_bet / 2;
    showCoins();
}

void MainView::cardThrowEvent(rt::Event& e) {
    if (!e.currentTarget) return;
    const std::string name = e.currentTarget->name;
    Globe& g = Globe::self();
    GameVars& v = GameVars::self();
    auto takeStakeAgain = [&] {
        g.user_coins -= v.my_bet;
        v.my_bet *= 2;
        showCoins();
    };
    if (name == "hit_mc") {
        for (const char* b : {"hit_mc", "split_mc", "double_mc"}) disarmPlay(b);
        for (const char* b : {"split_mc", "double_mc", "surrender_mc"}) showPlay(b, false);
        _ctr.nextCard();
    } else if (name == "stand_mc") {
        for (const char* b : {"split_mc", "double_mc", "surrender_mc"}) showPlay(b, false);
        _ctr.start_dealer_Card();
    } else if (name == "double_mc") {
        takeStakeAgain();
        for (const char* b : {"hit_mc", "stand_mc", "double_mc"}) disarmPlay(b);
        for (const char* b : {"hit_mc", "stand_mc", "double_mc", "split_mc", "surrender_mc"}) showPlay(b, false);
        _ctr.call_doubleDown();
    } else if (name == "split_mc") {
        takeStakeAgain();
        for (const char* b : {"stand_mc", "double_mc", "split_mc"}) disarmPlay(b);
        for (const char* b : {"double_mc", "split_mc", "surrender_mc"}) showPlay(b, false);
        _ctr.call_split();
    } else if (name == "surrender_mc") {
        showCoins();
        for (const char* b : {"hit_mc", "stand_mc", "double_mc"}) disarmPlay(b);
        for (const char* b : {"hit_mc", "stand_mc", "double_mc", "split_mc", "surrender_mc"}) showPlay(b, false);
        _ctr.call_surrender();
    }
}

void MainView::splitConform(rt::Event&) {
    if (splitter_.init()) showSplitTotal(true);
}

void MainView::changeHolders(rt::Event&) {
    Globe::self().var_splitter->change_value();
}

void MainView::attach_dealer_card(rt::Event&) {
    for (const char* b : {"hit_mc", "stand_mc"}) disarmPlay(b);
    for (const char* b : {"hit_mc", "stand_mc", "double_mc"}) showPlay(b, false);
    Globe::self().var_splitter->split_room_variables();
}

void MainView::bustedEvent(rt::Event&) {
    setText(chairPart("bust_txt"), "BUST");
    show(chairPart("bust_txt"), true);
    for (const char* b : {"hit_mc", "stand_mc"}) {
        disarmPlay(b);
        showPlay(b, false);
    }
}

}  // namespace blackjack

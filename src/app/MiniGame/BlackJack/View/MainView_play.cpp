// The table's view: the deal, the player's decisions, insurance and the dealer's cards.
#include <utility>

#include "MiniGame/BlackJack/Common/GameVars.hpp"
#include "MiniGame/BlackJack/Common/stake_chips.hpp"
#include "MiniGame/BlackJack/Common/table_parts.hpp"
#include "MiniGame/BlackJack/Common/variable_spliter.hpp"
#include "MiniGame/BlackJack/View/MainView.hpp"
#include "common/Globe.hpp"
#include "common/RoomLink.hpp"

namespace blackjack {

namespace {
// The same names come back as the tapped element's name in cardThrowEvent, so a button renamed
// here must be renamed in its branches too.
const char* kPlayButtons[] = {"hit_mc", "stand_mc", "double_mc", "split_mc", "surrender_mc"};
}

// Refreshes user_obj first, because the split flags read further down come from it. The play
// buttons are armed again on every call, which is what gives hit_mc its taps back after
// cardThrowEvent took them away.
void MainView::attachCard(rt::Event&) {
    Globe& g = Globe::self();
    user_obj = g.var_splitter->split_user_variables();
    serverCoins();
    g.var_splitter->split_room_variables();
    // A dealer total of 11 opens the insurance offer. insureCheck then stays set until endHand
    // clears it, so further cards of the same hand do not slide the panel in again.
    if (g.Global_Link && g.Global_Link->link_Room && !insureCheck) {
        const rt::Value& activity = g.Global_Link->link_Room->getVariable("delearActivity");
        if (activity.is_record() && rt::to_int(activity["total_weight"]) == 11) {
            insureCheck = true;
            rt::Element* panel = part("insurance_mc");
            slide(panel, 0, -100, 2, true);
            draggable(panel, true);
            // Surrender is withdrawn while the offer is open. Declining brings it back in
            // handleInsurance, accepting brings it back in insureGame, both only if surrenderOpen
            // still agrees.
            showPlay("surrender_mc", false);
            arm(part("insurance_mc.ok_btn"), &MainView::handleInsurance);
            arm(part("insurance_mc.cancel_btn"), &MainView::handleInsurance);
        }
    }
    if (record_flag(user_obj, "split_executed")) showSplitTotal(true);
    if (rt::Element* c = chair()) show_stake(*c, GameVars::self().my_bet);
    for (const char* b : {"hit_mc", "stand_mc", "double_mc", "surrender_mc"}) armPlay(b);
    bool split = record_flag(user_obj, "split");
    showPlay("split_mc", split);
    if (split) armPlay("split_mc");
}

// The card count is read live from the user's variables, but the flags come from the cached
// user_obj, so a caller reacting to a server answer has to refresh user_obj first. A third card, a
// split, a stand on the first hand or an earlier surrender each close it.
bool MainView::surrenderOpen() const {
    Globe& g = Globe::self();
    if (!g.Global_Link || !g.Global_Link->link_user) return false;
    const rt::Value& cards = g.Global_Link->link_user->getVariable("user_cards");
    return cards.is_list() && cards.as_list().size() == 2 && !record_flag(user_obj, "split_executed") &&
           !record_flag(user_obj, "stand_A") && !record_flag(user_obj, "surrender");
}

void MainView::handleInsurance(rt::Event& e) {
    if (!e.currentTarget) return;
    if (e.currentTarget->name == "ok_btn") _ctr.getInsurance();
    // Surrender stays open against the ace once the offer is answered: declined now, taken
    // when the insurance is accepted.
    if (e.currentTarget->name == "cancel_btn" && surrenderOpen()) showPlay("surrender_mc", true);
    // Either answer puts the panel away. x is reset as well as y because the player may have
    // dragged the panel sideways.
    if (rt::Element* panel = part("insurance_mc")) {
        draggable(panel, false);
        panel->x = 0;
        panel->y = -400;
    }
}

// The record is fetched again before surrenderOpen is asked, since that check reads its flags from
// user_obj.
void MainView::insureGame(rt::Event&) {
    serverCoins();
    if (Globe::self().Global_Link && Globe::self().Global_Link->link_user)
        user_obj = user_record(Globe::self().Global_Link->link_user->getVariable("user_game_details"));
    if (surrenderOpen()) showPlay("surrender_mc", true);
}

void MainView::betRefused(rt::Event&) {
    // The seat sits this hand out: back to choosing a stake, with the Part's alert.
    show(stagePart("block_mc"), false);
    for (const char* b : kPlayButtons) {
        disarmPlay(b);
        showPlay(b, false);
    }
    show(part("Bet_Amount"), true);
    showTotals(false);
    showPlay("max_mc", true);
    arm(chairPart("max_mc"), &MainView::betEvent);
    timer_stopped = true;  // the seat is registered; the next bet sends no second registration
    serverCoins();
    coinAlert();
}

void MainView::stakeRefused(rt::Event&) {
    // The double, split or insurance was not played: the hand goes on as it was.
    if (std::exchange(stakeDoubled_, false)) GameVars::self().my_bet /= 2;
    // Needed before surrenderOpen below, which would otherwise judge the hand by the flags from
    // before the refused request.
    user_obj = Globe::self().var_splitter->split_user_variables();
    // A double had hidden and disarmed both buttons and a split had disarmed stand_mc, so without
    // this the player could not go on with the hand.
    for (const char* b : {"hit_mc", "stand_mc"}) {
        showPlay(b, true);
        armPlay(b);
    }
    if (surrenderOpen()) showPlay("surrender_mc", true);
    serverCoins();
    coinAlert();
}

// One handler serves all the play buttons and branches on the tapped element's name. Buttons are
// changed before the controller is called, so the table already shows the decision while the
// answer is pending.
void MainView::cardThrowEvent(rt::Event& e) {
    if (!e.currentTarget) return;
    const std::string name = e.currentTarget->name;
    GameVars& v = GameVars::self();
    // The extra stake is the room server's to take; the coins shown follow its answer.
    auto takeStakeAgain = [&] {
        // With my_bet at 100 this makes 200. If the request is refused, stakeRefused finds the
        // flag set, clears it and halves back to 100. handleInsurance does not set the flag, as
        // insurance leaves my_bet alone.
        v.my_bet *= 2;
        stakeDoubled_ = true;
    };
    if (name == "hit_mc") {
        // hit_mc stays visible but disarmed until attachCard arms it again, so one tap asks for
        // one card.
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
        for (const char* b : {"hit_mc", "stand_mc", "double_mc"}) disarmPlay(b);
        for (const char* b : {"hit_mc", "stand_mc", "double_mc", "split_mc", "surrender_mc"}) showPlay(b, false);
        _ctr.call_surrender();
    }
}

void MainView::splitConform(rt::Event&) {
    // The split went through, so the doubled my_bet stands. Leaving the flag set would let a later
    // refusal halve a stake that was really taken.
    stakeDoubled_ = false;
    serverCoins();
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

// Only hit and stand are left to remove here, as tapping hit already hid double, split and
// surrender. The text stays until restartGame empties and hides it.
void MainView::bustedEvent(rt::Event&) {
    setText(chairPart("bust_txt"), "BUST");
    show(chairPart("bust_txt"), true);
    for (const char* b : {"hit_mc", "stand_mc"}) {
        disarmPlay(b);
        showPlay(b, false);
    }
}

}  // namespace blackjack

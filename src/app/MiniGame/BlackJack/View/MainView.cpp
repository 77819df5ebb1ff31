// The table's view: construction, the top bar, taking a seat, the stake and the bet.
#include "MiniGame/BlackJack/View/MainView.hpp"

#include "common/app_sound.hpp"
#include <algorithm>
#include <limits>

#include "MiniGame/BlackJack/Common/GameVars.hpp"
#include "MiniGame/BlackJack/Common/table_parts.hpp"
#include "MiniGame/BlackJack/Common/variable_spliter.hpp"
#include "common/coin_count.hpp"
#include "common/Globe.hpp"
#include "fair/seeds_panel.hpp"
#include "fair/shoe_hash_label.hpp"
#include "common/RoomLink.hpp"
#include "common/call_once.hpp"
#include "runtime/bitmap.hpp"
#include "runtime/clip.hpp"
#include "runtime/runtime.hpp"

namespace blackjack {

namespace {
const char* kPlayButtons[] = {"hit_mc", "stand_mc", "double_mc", "split_mc", "surrender_mc"};
struct Chip {
    const char* name;
    int step;
};
// A chip does not stake anything itself: it sets the step by which plus_mc and minus_mc then
// change the bet.
constexpr Chip kChips[] = {{"Bet_1", 100}, {"Bet_2", 200}, {"Bet_3", 500}, {"Bet_4", 1000}, {"Bet_5", 1000}};
// Runs at compile time for the assertion below, so a chip whose step is no multiple of
// bj::kBet.step stops the build.
constexpr bool chips_keep_bets_whole() {
    for (const Chip& c : kChips)
        if (c.step % bj::kBet.step != 0) return false;
    return true;
}
static_assert(chips_keep_bets_whole(), "a chip would make a bet no server takes");

// Null while there is no root clip; slides, drags and the top bar's countdown are then skipped.
rt::Runtime* runtime() {
    rt::Clip* root = Globe::self().realStage;
    return root ? root->runtime() : nullptr;
}
std::string whole(double v) {
    return rt::number_text(v);
}
}  // namespace

// Wires the model's events and fills the top bar from Globe. The seats, the back button and the
// bus listener wait for start_blackJack(), because shared_from_this() cannot be used during
// construction.
MainView::MainView(Model& mdl, Controller& ctr)
    : _mdl(mdl), _ctr(ctr), share_(std::make_shared<FaceBook_share>()) {
    _mdl.addEventListener(Model::GAME_CARD_SUCCESS, this, &MainView::attachCard);
    // The first deal and an extra card share one handler.
    _mdl.addEventListener(Model::EXTRA_GAME_CARD, this, &MainView::attachCard);
    _mdl.addEventListener(Model::EXTRA_DEALER_CARD, this, &MainView::attach_dealer_card);
    _mdl.addEventListener(Model::SHOW_GAME_RESULT, this, &MainView::showResult);
    _mdl.addEventListener(Model::SPLIT_CARDS_CONFORM, this, &MainView::splitConform);
    _mdl.addEventListener(Model::CHANGE_VALUE, this, &MainView::changeHolders);
    _mdl.addEventListener(Model::INSURANCE_ACCEPTED, this, &MainView::insureGame);
    _mdl.addEventListener(Model::SURRENDER_GAME, this, &MainView::surrenderGame);
    _mdl.addEventListener(Model::BET_REFUSED, this, &MainView::betRefused);
    _mdl.addEventListener(Model::STAKE_REFUSED, this, &MainView::stakeRefused);
    _mdl.addEventListener(Model::SEAT_TAKEN, this, &MainView::seatTaken);

    Globe& g = Globe::self();
    // Only a PictureBox can load the player's picture; any other element under that name is just
    // shown or hidden.
    if (auto* image = dynamic_cast<rt::PictureBox*>(part("topHud_mc.image"))) {
        image->visible = g.FB_LOG;
        if (g.FB_LOG && g.FB_ImageURL) image->load(*g.FB_ImageURL);
    } else {
        show(part("topHud_mc.image"), g.FB_LOG);
    }
    if (rt::Runtime* r = runtime()) {
        if (rt::Element* hud = part("topHud_mc")) hud->addChild(std::make_shared<fair::SeedsButton>(*r, 650, 12));
        if (rt::Element* t = table()) t->addChild(std::make_shared<fair::ShoeHashLabel>(r->scheduler(), 12, 18));
    }
    setText(part("topHud_mc.coins_txt"), Globe::coinsText(g.user_coins));
    setText(part("topHud_mc.name_txt"), g.userName.value_or(""));
    setText(part("topHud_mc.level_txt"), std::to_string(g.user_level));
    setText(part("topHud_mc.gold_txt"), Globe::coinsText(g.Gold_Coin));
    if (auto* bar = dynamic_cast<rt::Clip*>(part("topHud_mc.loader_mc"))) bar->gotoAndStop(g.percentage);

    showTotals(false);
    arm(part("scroller_mc"), &MainView::topHud);
    // This is the parser held by Globe. CardSplitter uses the one in GameVars, to which nothing is
    // attached here.
    g.var_splitter->addEventListener(variable_spliter::USER_BUSTED, this, &MainView::bustedEvent);
    arm(part("win_mc.FB_Share"), &MainView::Facebook_Share);
    for (const char* t : {"topHud_mc.coins_txt", "topHud_mc.name_txt", "topHud_mc.level_txt", "topHud_mc.gold_txt",
                          "Bet_Amount.Bet_coin"})
        if (auto* f = dynamic_cast<rt::TextField*>(part(t))) f->selectable = false;
}

MainView::~MainView() {
    leave();
    Globe::self().custom_dispatcher.removeEventListener(DataEvent::DATA_RECEIVED, this, &MainView::onBus);
    disarm(stagePart("Coin_alert.ok_btn"), &MainView::BET_OKAY);  // the root clip outlives the visit
}

// Accepts null, so a lookup can be passed in directly. disarm() undoes it only when given the same
// handler.
void MainView::arm(rt::Element* button, Handler h) {
    if (button) button->addEventListener(rt::pointer::CLICK, this, h);
}

void MainView::disarm(rt::Element* button, Handler h) {
    if (button) button->removeEventListener(rt::pointer::CLICK, this, h);
}

void MainView::armPlay(const char* name) {
    arm(chairPart(name), &MainView::cardThrowEvent);
}

void MainView::disarmPlay(const char* name) {
    disarm(chairPart(name), &MainView::cardThrowEvent);
}

void MainView::showPlay(const char* name, bool on) {
    show(chairPart(name), on);
}

void MainView::slide(rt::Element* e, double x, double y, double seconds, bool elastic) {
    if (rt::Runtime* r = runtime(); r && e) r->tweens().slide(*e, x, y, seconds, elastic ? rt::ease::elasticOut : rt::ease::linear);
}

void MainView::draggable(rt::Element* panel, bool on) {
    if (!panel) return;
    if (on) {
        panel->addEventListener(rt::pointer::DOWN, this, &MainView::onDragStart);
        panel->addEventListener(rt::pointer::UP, this, &MainView::onDragStop);
    } else {
        panel->removeEventListener(rt::pointer::DOWN, this, &MainView::onDragStart);
        panel->removeEventListener(rt::pointer::UP, this, &MainView::onDragStop);
        // The UP listener has just been removed, so a drag still under way would never end by
        // itself. The comparison leaves a drag of some other element alone.
        if (rt::Runtime* r = runtime(); r && r->input().dragging() == panel) r->input().stopDrag();
    }
}

void MainView::onDragStart(rt::Event& e) {
    // currentTarget is the panel that was armed, not a child of it that happened to be under the
    // pointer.
    if (rt::Runtime* r = runtime(); r && e.currentTarget) r->input().startDrag(*e.currentTarget, {-400, -300, 1200, 900});
}

void MainView::onDragStop(rt::Event&) {
    if (rt::Runtime* r = runtime()) r->input().stopDrag();
}

void MainView::showTotals(bool on) {
    // Each seat has its totals under its own hands; the second hand's only once it is split off.
    for (const char* p : {"dealer_txt", "dealer_hud"}) show(part(p), on);
    for (const char* p : {"value_Hud", "value_txt"}) show(chairPart(p), on);
    // Hiding takes the second hand's total along; showing does not bring it back, which is left to
    // showSplitTotal().
    if (!on) showSplitTotal(false);
}

void MainView::showSplitTotal(bool on) {
    for (const char* p : {"split_hud", "cardweight_txt"}) show(chairPart(p), on);
}

void MainView::showCoins() {
    coin_count::show(chairPart("coins_txt"), Globe::self().user_coins);
}

// Brings user_coins and the three coin displays in line with the player's server record. False
// means that the amount was not refreshed: the link, name, user or record is missing, or the round
// is not settled yet.
bool MainView::serverCoins() {
    Globe& g = Globe::self();
    if (!g.Global_Link || !g.userName) return false;
    auto me = g.Global_Link->link_client().getUserByName(*g.userName);
    if (!me) return false;
    const rt::Value& details = me->getVariable("user_game_details");
    if (!details.is_record()) return false;
    const rt::Value& coins = details["coins"];
    // A record without a boolean "settled" counts as settled.
    bool settled = !details["settled"].is_bool() || details["settled"].as_bool();
    // The displays say "pending" while user_coins keeps its last amount.
    if (!settled) {
        for (rt::Element* t : {chairPart("coins_txt"), part("topHud_mc.coins_txt"), stagePart("coins_txt")})
            setText(t, "pending");
        return false;
    }
    // A missing or negative amount is ignored, and the displays below show the last known one
    // again.
    if (coins.is_number() && rt::to_real(coins) >= 0) {
        using Coins = decltype(g.user_coins);
        // Capped before the cast, because converting a double that the integer type cannot hold is
        // undefined.
        g.user_coins = static_cast<Coins>(std::min<double>(rt::to_real(coins), std::numeric_limits<Coins>::max()));
    }
    showCoins();
    coin_count::show(part("topHud_mc.coins_txt"), g.user_coins);
    coin_count::show(stagePart("coins_txt"), g.user_coins);
    return true;
}

void MainView::coinAlert() {
    rt::Element* alert = stagePart("Coin_alert");
    show(alert, true);
    if (alert && alert->parent()) alert->parent()->bringToFront(alert);
    slide(alert, 0, -100, 2, true);
    setText(stagePart("Coin_alert.msg_txt"), "Coins not enough to bet Purchaes coin to Bet");
    // Armed for this showing only; BET_OKAY() disarms it when the alert is sent away.
    arm(stagePart("Coin_alert.ok_btn"), &MainView::BET_OKAY);
}

// Must be called once a shared_ptr owns the view, since the bus listener is registered through
// shared_from_this().
void MainView::start_blackJack() {
    // A visit that ends another way (the link failed) tidies up like the back button.
    Globe::self().custom_dispatcher.addWeakEventListener(DataEvent::DATA_RECEIVED, shared_from_this(),
                                                         &MainView::onBus);
    for (int i = 0; i < 5; ++i) {
        show(part("chair_" + std::to_string(i)), false);
        arm(part("seat_" + std::to_string(i)), &MainView::sitinChair);
    }
    arm(part("topHud_mc.back_btn"), &MainView::closeGame);
    company_ = std::make_unique<TableCompany>(Globe::self().userName.value_or(""));
    company_->redraw();
}

void MainView::topHud(rt::Event&) {
    rt::Runtime* r = runtime();
    rt::Element* bar = part("topHud_mc");
    if (!r || !bar) return;
    slide(bar, 0, 0, 0.5, false);
    // The bar has already been told to slide in, so a tap during the countdown brings it down but
    // does not prolong its stay.
    if (hud_Timer && hud_Timer->running()) return;  // one countdown at a time; a second tap waits it out
    hud_Timer = std::make_unique<rt::Timer>(r->scheduler(), 1000);
    hud_Timer->addEventListener(rt::TIMER, this, &MainView::onHudTick);
    timer_count = 0;
    hud_Timer->start();
}

void MainView::onHudTick(rt::Event&) {
    // The timer ticks once a second, so the bar slides back up about three seconds after the tap
    // that started it.
    if (++timer_count < 3) return;
    hud_Timer->stop();
    timer_count = 0;
    slide(part("topHud_mc"), 0, -120, 0.5, false);
}

void MainView::sitinChair(rt::Event& e) {
    if (!e.currentTarget) return;
    const std::string& name = e.currentTarget->name;
    // Takes the number after the underscore: "seat_3" gives 3.
    int seat = rt::to_int(rt::Value(name.substr(name.find('_') + 1)));
    if (company_ && company_->taken(seat)) return;  // another player holds it
    for (int i = 0; i < 5; ++i) show(part("seat_" + std::to_string(i)), false);
    // Has to be set before chair() or chairPart() is used, as both build the chair's name from it.
    GameVars::self().user_seat_no = seat;
    if (company_) company_->setMySeat(seat);
    Globe& g = Globe::self();
    show(chair(), true);
    showCoins();
    setText(part("topHud_mc.name_txt"), g.userName.value_or(""));
    setText(part("topHud_mc.coins_txt"), Globe::coinsText(g.user_coins));
    setText(part("Bet_Amount.Bet_coin"), whole(Bet_Amt));
    // Nothing can be played before a bet; betEvent() shows the buttons that belong to the first
    // turn.
    for (const char* b : kPlayButtons) showPlay(b, false);
    arm(part("Bet_Amount.minus_mc"), &MainView::BET_COINS);
    arm(part("Bet_Amount.plus_mc"), &MainView::BET_COINS);
    for (const auto& c : kChips) arm(part(c.name), &MainView::BET_COINS);
    arm(chairPart("max_mc"), &MainView::betEvent);
    // Sent after the chair is set up. If the server answers that the seat is taken, seatTaken()
    // puts the choice of seats back.
    _ctr.registerUser();
}

// One handler for the chips and for plus and minus, told apart by the name of the element clicked.
// A chip returns early, since the bet itself has not changed.
void MainView::BET_COINS(rt::Event& e) {
    if (!e.currentTarget) return;
    const std::string& name = e.currentTarget->name;
    for (const auto& c : kChips)
        if (name == c.name) {
            bet1 = c.step;
            return;
        }
    // The table's limits, the same the room server and the web host hold a bet to.
    if (name == "plus_mc") Bet_Amt = std::min(Bet_Amt + bet1, static_cast<double>(bj::kBet.max));
    // Minus is refused outright when it would pass the minimum, while plus is cut off at the
    // maximum and may add less than a full step.
    if (name == "minus_mc" && Bet_Amt - bet1 >= bj::kBet.min) Bet_Amt -= bet1;
    app_sound("chip");
    setText(part("Bet_Amount.Bet_coin"), whole(Bet_Amt));
}

void MainView::betEvent(rt::Event&) {
    // The totals come with the deal: a bet that waits for the others' shows no zeros.
    show(part("Bet_Amount"), false);
    Globe& g = Globe::self();
    // Both comparisons are strict: 1000 coins allow a bet of 900 but not of 1000, and 500 coins
    // allow none.
    if (g.user_coins > 500 && g.user_coins > Bet_Amt) {
        // The coins shown change when the room server says the web host took the stake.
        disarm(chairPart("max_mc"), &MainView::betEvent);
        // Stored before anything is sent, because the Communicator reads my_bet when it builds the
        // request.
        GameVars::self().my_bet = static_cast<std::int32_t>(Bet_Amt);
        // Registers the seat again ahead of the bet, unless timer_stopped is set; one bet uses
        // that flag up.
        if (!timer_stopped)
            _ctr.registerUser();
        else
            timer_stopped = false;
        // Cleared before the call, so the id of the last round cannot pass for this one's until
        // responseGameId() fills it in.
        g.roundStr = "";
        call_once("palvena/palvena_blackjack/blackDetails",
                  {{"userName", g.userName ? rt::Value(*g.userName) : rt::Value(rt::Null{})},
                   {"bet", GameVars::self().my_bet},
                   {"type", "bet"},
                   {"gameName", "blackjack"},
                   {"gameType", "multi"}},
                  [this](const rt::Record& a) { responseGameId(a); });
        showPlay("max_mc", false);
        showStake(GameVars::self().my_bet);
        for (const char* b : {"hit_mc", "stand_mc", "double_mc", "surrender_mc"}) showPlay(b, true);
        // Goes up before the bet is sent, because the answer "Game_cards_thrown" is what makes the
        // Communicator take it down.
        show(stagePart("block_mc"), true);
        _ctr.myBet();
        return;
    }
    coinAlert();
}

// Keeps the link's stakeInPlay and the chair's label in step, so a change of stake should go
// through here. A stake of 0 hides the label.
void MainView::showStake(std::int64_t stake) {
    if (auto& link = Globe::self().Global_Link) link->stakeInPlay = stake;
    setText(chairPart("stake_txt"), "BET " + Globe::coinsText(stake));
    show(chairPart("stake_txt"), stake > 0);
}

void MainView::seatTaken(rt::Event&) {
    // Another player asked for the seat first: back to choosing one.
    disarm(chairPart("max_mc"), &MainView::betEvent);
    // user_seat_no still names the refused seat, which is how chair() finds the one to hide; the
    // next sitinChair() overwrites it.
    show(chair(), false);
    for (int i = 0; i < 5; ++i) show(part("seat_" + std::to_string(i)), true);
    // The seats count from 0, so -1 stands for having none.
    if (company_) company_->setMySeat(-1);
}

void MainView::BET_OKAY(rt::Event&) {
    disarm(stagePart("Coin_alert.ok_btn"), &MainView::BET_OKAY);
    // The alert is moved above the stage rather than hidden; coinAlert() slides the same element
    // back down.
    slide(stagePart("Coin_alert"), 0, -750, 2, true);
}

void MainView::responseGameId(const rt::Record& answer) {
    // With any other message roundStr stays empty, as betEvent() left it.
    if (rt::message_is(answer.get("message"), "Successfully Inserted"))
        Globe::setText(Globe::self().roundStr, answer.get("blackjackGameId"));
}

}  // namespace blackjack

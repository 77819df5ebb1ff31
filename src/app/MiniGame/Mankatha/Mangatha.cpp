/*
 * Runs the Andar Bahar table around the cards: the stakes, the top bar, the alerts and the passage
 * from one round to the next. The steppers change BetAmnt1 (Andar) and BetAmnt2 (Bahar); DEAL
 * checks them, takes them off the coins, hands them to the round's Card and shows the deck. When
 * that Card settles, its message comes back through the shared dispatcher to Reset, and play_Again
 * clears the table and makes the next Card. Globe's cardArray lists the pictures by raw pointer,
 * so it is emptied before a new deck is laid and when the table goes.
 */
#include "MiniGame/Mankatha/Mangatha.hpp"

#include "common/app_sound.hpp"
#include "MiniGame/Mankatha/table_parts.hpp"
#include "common/coin_count.hpp"
#include "common/sound_control.hpp"
#include "common/call_once.hpp"
#include "fair/seeds_panel.hpp"
#include "rules/table_limits.hpp"
#include "runtime/bar_clip.hpp"
#include "runtime/bitmap.hpp"
#include "runtime/runtime.hpp"
#include "runtime/stage.hpp"
#include "rules/table_limits.hpp"

using namespace table_parts;
namespace ab = rules::andar_bahar;

namespace {
constexpr std::int32_t kMaxStake = static_cast<std::int32_t>(rules::kAndarBaharSide.max);
constexpr std::int32_t kStep = static_cast<std::int32_t>(rules::kAndarBaharSide.step);
/// A press moves a stake one step at once; held this long, it repeats a step each kRepeatMs.
constexpr double kHoldDelayMs = 400, kRepeatMs = 100;
// These names carry meaning: attachStakes reads the side from the start of the path, and the
// betting handlers read the direction from plus_mc or another name.
const char* kSteppers[] = {"Bahar_Bet.plus_mc", "Bahar_Bet.minus_mc", "Andar_Bet.plus_mc", "Andar_Bet.minus_mc"};

rt::Runtime* runtime() {
    rt::Clip* r = Globe::self().realStage;
    return r ? r->runtime() : nullptr;
}
void slide(rt::Element* e, double x, double y, double seconds, rt::Ease ease, std::function<void()> done = {}) {
    rt::Runtime* rt = runtime();
    if (e && rt) rt->tweens().slide(*e, x, y, seconds, ease, std::move(done));
}
void show_bar_step(rt::Element* bar, int step) {
    if (auto* c = dynamic_cast<rt::Clip*>(bar)) c->gotoAndStop(step);
}
// Attaches or removes a handler by path, and skips a part that is not on the table.
template <class F>
void on(const std::string& path, const std::string& type, Mangatha* owner, F member, bool attach = true) {
    if (rt::Element* e = part(path)) {
        if (attach)
            e->addEventListener(type, owner, member);
        else
            e->removeEventListener(type, owner, member);
    }
}
}  // namespace

// open() calls shared_from_this, which needs a shared pointer already owning the object, so it
// cannot run from the constructor.
std::shared_ptr<Mangatha> Mangatha::create() {
    std::shared_ptr<Mangatha> m(new Mangatha());
    m->open();
    return m;
}

// Globe outlives the table, so the listeners on its dispatcher and its raw card pointers are
// dropped here, however the table came to go.
Mangatha::~Mangatha() {
    Globe::self().custom_dispatcher.detachAll(this);
    // The coin alert is the main stage's, shared with the other tables: it outlives this one.
    if (rt::Element* ok = stage_part("Coin_alert.ok_btn")) ok->detachAll(this);
    Globe::self().cardArray.clear();  // the pictures go with the table's art
    stopStepping();
}

void Mangatha::open() {
    Globe& g = Globe::self();
    g.roundStr = "";
    if (rt::Element* hud = part("topHud_mc"); hud && hud->runtime()) {
        hud->addChild(std::make_shared<SoundControl>(*hud->runtime(), 552, 12));
        hud->addChild(std::make_shared<fair::SeedsButton>(*hud->runtime(), 650, 12));
    }
    if (auto* image = dynamic_cast<rt::PictureBox*>(part("topHud_mc.image"))) {
        image->visible = g.FB_LOG;
        if (g.FB_LOG && g.FB_ImageURL) image->load(*g.FB_ImageURL);
    }
    for (const char* p : {"gover_mc", "Bet_Popup", "Hattrick_win"}) set_visible(part(p), false);
    const std::pair<const char*, std::string> hud[] = {{"topHud_mc.coin_txt", Globe::coinsText(g.user_coins)},
                                                       {"topHud_mc.name_txt", g.userName.value_or("")},
                                                       {"topHud_mc.level_txt", std::to_string(g.user_level)},
                                                       {"topHud_mc.gold_txt", Globe::coinsText(g.Gold_Coin)}};
    for (const auto& [path, value] : hud) set_text(part(path), value);
    showBalance();
    show_bar_step(part("topHud_mc.loader_mc"), g.percentage);
    for (const char* p : {"AndarBet_txt", "BaharBet_txt", "topHud_mc.coin_txt", "topHud_mc.name_txt",
                          "topHud_mc.level_txt", "topHud_mc.gold_txt"})
        if (auto* t = dynamic_cast<rt::TextField*>(part(p))) t->selectable = false;

    attachStakes();
    g.custom_dispatcher.addWeakEventListener(DataEvent::DATA_RECEIVED, shared_from_this(), &Mangatha::Reset);
    on("scroller_mc", rt::pointer::CLICK, this, &Mangatha::topHud);
    on("topHud_mc.back_btn", rt::pointer::CLICK, this, &Mangatha::closeGame);

    std::weak_ptr<Mangatha> self = weak_from_this();
    rt::Record request{{"userName", g.userName ? rt::Value(*g.userName) : rt::Value(rt::Null{})},
                       {"message", "Give Round Id"},
                       {"gameName", "andharBahar"},
                       {"gameType", "multi"}};
    // The deck is laid without waiting for this answer. The id goes into roundStr, which the
    // card's reports read when they are put together.
    call_once("palvena/palvena_manpattan/manpattanGameStart", request, [self](const rt::Record& a) {
        if (auto m = self.lock()) m->responseGameId(a);
    });
    prepareCards();
}

// Called at opening and again for each new round. DEAL takes these handlers off, so the stakes
// hold still while a round runs.
void Mangatha::attachStakes() {
    for (const char* s : kSteppers) {
        bool bahar = std::string(s).rfind("Bahar", 0) == 0;
        on(s, rt::pointer::DOWN, this, bahar ? &Mangatha::Bahar_Betting : &Mangatha::Andar_Betting);
        // A press that ends anywhere stops the stepping: a stake never runs on unseen.
        on(s, rt::pointer::UP, this, &Mangatha::Stop_Bet);
        on(s, rt::pointer::RELEASE_OUTSIDE, this, &Mangatha::Stop_Bet);
    }
    on("deal_mc", rt::pointer::CLICK, this, &Mangatha::DEAL);
    on("Max_Bet1", rt::pointer::CLICK, this, &Mangatha::MAX_BET);
    on("Max_Bet2", rt::pointer::CLICK, this, &Mangatha::MAX_BET);
}

void Mangatha::Remove_Functions() {
    for (const char* s : kSteppers) {
        on(s, rt::pointer::DOWN, this, &Mangatha::Bahar_Betting, false);
        on(s, rt::pointer::DOWN, this, &Mangatha::Andar_Betting, false);
        on(s, rt::pointer::UP, this, &Mangatha::Stop_Bet, false);
        on(s, rt::pointer::RELEASE_OUTSIDE, this, &Mangatha::Stop_Bet, false);
    }
    on("deal_mc", rt::pointer::CLICK, this, &Mangatha::DEAL, false);
    on("Max_Bet1", rt::pointer::CLICK, this, &Mangatha::MAX_BET, false);
    on("Max_Bet2", rt::pointer::CLICK, this, &Mangatha::MAX_BET, false);
}

void Mangatha::responseGameId(const rt::Record& answer) {
    Globe& g = Globe::self();
    Globe::setText(g.roundStr, answer.get("manpattanGameId"));
}

// Takes one step at once, then sets the delayed call that starts the repeating timer. Codes 1 and
// 2 are Bahar up and down, 3 and 4 Andar up and down. An earlier press is stopped first, or its
// pending call could no longer be cancelled.
void Mangatha::startStepping(int code) {
    stopStepping();
    BetAmnt = code;
    rt::Event step("step");
    Coin_Calculation(step);
    rt::Runtime* rt = runtime();
    if (!rt) return;
    std::weak_ptr<Mangatha> self = weak_from_this();
    holdCall_ = rt->delayedCall(kHoldDelayMs, [self, rt] {
        auto m = self.lock();
        if (!m) return;
        // The call has fired, so its id is cleared and stopStepping has just the timer left to
        // drop.
        m->holdCall_ = 0;
        m->repeat_ = std::make_unique<rt::Timer>(rt->scheduler(), kRepeatMs);
        m->repeat_->addEventListener(rt::TIMER, m.get(), &Mangatha::Coin_Calculation);
        m->repeat_->start();
    });
}

// Works at either stage of a press: cancels the delayed call while it is pending (0 means none)
// and drops the timer once it exists. With neither there, nothing happens.
void Mangatha::stopStepping() {
    if (rt::Runtime* rt = runtime(); rt && holdCall_) rt->scheduler().cancel(holdCall_);
    holdCall_ = 0;
    repeat_.reset();
}

void Mangatha::showBalance() {
    show_balance();
}

void Mangatha::Bahar_Betting(rt::Event& e) {
    startStepping(e.currentTarget && e.currentTarget->name == "plus_mc" ? 1 : 2);
}

void Mangatha::Andar_Betting(rt::Event& e) {
    startStepping(e.currentTarget && e.currentTarget->name == "plus_mc" ? 3 : 4);
}

void Mangatha::Stop_Bet(rt::Event&) {
    stopStepping();
}

// Codes up to 2 mean Bahar, higher ones Andar; MAX_BET passes 3 and 1 merely to name the side.
void Mangatha::showStake(int side_code) {
    bool bahar = side_code <= 2;
    set_text(part(bahar ? "BaharBet_txt" : "AndarBet_txt"), std::to_string(bahar ? BetAmnt2 : BetAmnt1));
    app_sound("chip");
}

// BetAmnt is the code of the press, not an amount. The text and the chip sound follow every step,
// even when the stake is already at its limit.
void Mangatha::Coin_Calculation(rt::Event&) {
    std::int32_t& stake = BetAmnt <= 2 ? BetAmnt2 : BetAmnt1;
    bool up = BetAmnt == 1 || BetAmnt == 3;
    if (BetAmnt < 1 || BetAmnt > 4) return;
    // A step up is taken only if all of it fits: with a step of 10 and a maximum of 500, say, 490
    // becomes 500 and 500 stays. Going down stops at 0, which relies on stakes being whole numbers
    // of steps, the maximum included.
    if (up && stake <= kMaxStake - kStep) stake += kStep;
    if (!up && stake > 0) stake -= kStep;
    showStake(BetAmnt);
}

// Max_Bet1 is Andar's button and Max_Bet2 is Bahar's. The player's coins are not looked at here;
// DEAL compares them with the total.
void Mangatha::MAX_BET(rt::Event& e) {
    if (!e.currentTarget) return;
    if (e.currentTarget->name == "Max_Bet1") {
        BetAmnt1 = kMaxStake;
        showStake(3);
    } else if (e.currentTarget->name == "Max_Bet2") {
        BetAmnt2 = kMaxStake;
        showStake(1);
    }
}

// Turns the deal down with an alert when the coins fall short or both stakes are 0, leaving stakes
// and coins as they were. Stepping stops first, so the stakes cannot move while they are read.
void Mangatha::DEAL(rt::Event&) {
    stopStepping();
    Globe& g = Globe::self();
    // Widened before the addition, so the sum is made in 64 bits like user_coins.
    std::int64_t total = static_cast<std::int64_t>(BetAmnt1) + BetAmnt2;
    if (g.user_coins < total) {
        rt::Element* alert = stage_part("Coin_alert");
        if (alert) {
            alert->visible = true;
            Globe::self().realStage->bringToFront(alert);
        }
        slide(alert, 0, -100, 2, rt::ease::elasticOut);
        set_text(stage_part("Coin_alert.msg_txt"), "Coins not enough to bet Purchaes coin to Bet");
        if (rt::Element* ok = stage_part("Coin_alert.ok_btn"))
            ok->addEventListener(rt::pointer::CLICK, this, &Mangatha::BET_OKAY);
        return;
    }
    Globe::Text a{text_of(part("AndarBet_txt"))}, b{text_of(part("BaharBet_txt"))};
    if (rt::to_real(rt::Value(*a)) == 0 && rt::to_real(rt::Value(*b)) == 0) {
        rt::Element* popup = part("Bet_Popup");
        set_visible(popup, true);
        slide(popup, 0, -100, 2, rt::ease::elasticOut);
        on("Bet_Popup.Okay_btn", rt::pointer::CLICK, this, &Mangatha::BET_OKAY);
        return;
    }
    set_visible(part("Max_Bet1"), false);
    set_visible(part("Max_Bet2"), false);
    g.user_coins -= static_cast<std::int64_t>(total);
    showBalance();
    Remove_Functions();
    // The stakes must reach the Card before the deck shows, because the first tap sends them. The
    // numbers go to the rules round, the texts into the reports.
    if (cards) cards->setStakes({BetAmnt1, BetAmnt2, *a, *b});
    for (rt::Element* c : g.cardArray) c->visible = true;
    set_visible(part("deal_mc"), false);
}

// Serves the OK button of both alerts, so it lets go of both buttons and puts both alerts away,
// whichever was up.
void Mangatha::BET_OKAY(rt::Event&) {
    on("Bet_Popup.Okay_btn", rt::pointer::CLICK, this, &Mangatha::BET_OKAY, false);
    if (rt::Element* ok = stage_part("Coin_alert.ok_btn"))
        ok->removeEventListener(rt::pointer::CLICK, this, &Mangatha::BET_OKAY);
    if (rt::Element* popup = part("Bet_Popup")) {
        // The popup may still be on its 2-second slide, which would go on moving it after the jump
        // back to -280.
        if (rt::Runtime* rt = runtime()) rt->tweens().killTweensOf(popup);
        popup->visible = false;
        popup->x = 0;
        popup->y = -280;
    }
    slide(stage_part("Coin_alert"), 0, -750, 2, rt::ease::elasticOut);
}

void Mangatha::topHud(rt::Event&) {
    // A tap while the bar is down leaves the running countdown alone: one at a time.
    if (hud_Timer && hud_Timer->running()) return;
    rt::Runtime* rt = runtime();
    if (!rt) return;
    slide(part("topHud_mc"), 0, 0, 1, rt::ease::quartOut);
    hud_Timer = std::make_unique<rt::Timer>(rt->scheduler(), 1000);
    hud_Timer->addEventListener(rt::TIMER, this, &Mangatha::hudTimer);
    timer_count = 0;
    hud_Timer->start();
}

void Mangatha::hudTimer(rt::Event&) {
    // The ticks are a second apart: counts 1 and 2 return here, and the third stops the timer and
    // slides the bar back up.
    if (++timer_count < 3) return;
    hud_Timer->stop();
    timer_count = 0;
    slide(part("topHud_mc"), 0, -120, 1, rt::ease::quartOut);
}

// Makes the round's Card and shuffles its deck. For a new round, play_Again first empties
// cardArray and raises round_, since CardGen appends to the list and Card takes its number when
// built.
void Mangatha::prepareCards() {
    set_visible(part("gover_mc.Andar_Win"), false);
    set_visible(part("gover_mc.Bahar_win"), false);
    cards = std::make_shared<Card>(round_);
    cards->CardGen();
    Globe::self().soltaireCards = ab::fresh_deck();
    setRan();
}

void Mangatha::setRan() {
    // The table's own shuffle: a round the server deals replaces it with the server's cards.
    Globe& g = Globe::self();
    rt::Runtime* rt = runtime();
    ab::Draw draw = rt ? ab::Draw([rt] { return rt->random().next(); }) : ab::Draw([] { return 0.0; });
    g.soltaireCards = ab::shuffle(ab::fresh_deck(), draw);
}

// The dispatcher carries other messages too, such as Close Mangatha, so anything but Play Again is
// ignored. The Play Again button gets its handler while still hidden; the Card shows it when the
// win report is done.
void Mangatha::Reset(DataEvent& e) {
    if (!rt::message_is(e.customData.get("message"), "Play Again")) return;
    set_visible(part("Max_Bet1"), true);
    set_visible(part("Max_Bet2"), true);
    Remove_Functions();
    on("gover_mc.pagain_mc", rt::pointer::CLICK, this, &Mangatha::play_Again);
    // The panel covers the top bar: its own way back to the lobby, whatever the server does.
    on("gover_mc.lobby_btn", rt::pointer::CLICK, this, &Mangatha::toLobby);
}

void Mangatha::play_Again(rt::Event&) {
    Globe& g = Globe::self();
    BetAmnt1 = BetAmnt2 = 0;
    set_text(part("AndarBet_txt"), "0");
    set_text(part("BaharBet_txt"), "0");
    set_visible(part("deal_mc"), true);
    showBalance();
    on("gover_mc.pagain_mc", rt::pointer::CLICK, this, &Mangatha::play_Again, false);
    on("gover_mc.lobby_btn", rt::pointer::CLICK, this, &Mangatha::toLobby, false);
    attachStakes();
    set_visible(part("gover_mc"), false);
    set_visible(part("gover_mc.pagain_mc"), false);  // the next round's comes with its settlement
    // The pictures leave cont while cardArray still lists them. The list is emptied straight
    // after, as its raw pointers do not keep a removed picture alive.
    if (rt::Element* cont = part("cont"))
        for (rt::Element* c : g.cardArray) cont->removeChild(c);
    g.cardArray.clear();
    ++round_;
    prepareCards();
}

// Both answers go to close_OK, which tells them apart by the name of the button.
void Mangatha::closeGame(rt::Event&) {
    slide(part("gameclose_mc"), 0, -300, 2, rt::ease::elasticOut);
    on("gameclose_mc.yes_mc", rt::pointer::CLICK, this, &Mangatha::close_OK);
    on("gameclose_mc.no_mc", rt::pointer::CLICK, this, &Mangatha::close_OK);
}

void Mangatha::close_OK(rt::Event& e) {
    if (!e.currentTarget) return;
    if (e.currentTarget->name == "no_mc") {
        slide(part("gameclose_mc"), 0, -1500, 2, rt::ease::elasticOut);
        return;
    }
    if (e.currentTarget->name == "yes_mc") leaveTable();
}

void Mangatha::toLobby(rt::Event&) {
    leaveTable();
}

// Removes the cards and the table's own listeners before announcing the close, so nothing of this
// round reacts to it. Clearing Globe's manga comes last, and also ends a joker report still being
// retried.
void Mangatha::leaveTable() {
    auto keep = shared_from_this();  // the lobby takes the table's art, and with it this controller
    Globe& g = Globe::self();
    if (rt::Element* cont = part("cont"))
        for (rt::Element* c : g.cardArray) cont->removeChild(c);
    g.cardArray.clear();
    stopStepping();
    g.custom_dispatcher.detachAll(this);
    if (rt::Element* ok = stage_part("Coin_alert.ok_btn")) ok->detachAll(this);
    g.custom_dispatcher.getData(rt::Record{{"message", "Close Mangatha"}});
    g.manga = nullptr;
}

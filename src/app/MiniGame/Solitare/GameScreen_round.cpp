// The round before and while it is played: betting, the deal with its start request, the
// round clock and the top bar.

#include <sstream>

#include "MiniGame/Solitare/GameScreen.hpp"
#include "common/Globe.hpp"
#include "common/Amfcall.hpp"
#include "common/call_retrying.hpp"
#include "rules/solitaire/round_clock.hpp"
#include "runtime/bitmap.hpp"
#include "runtime/clip.hpp"
#include "runtime/text_field.hpp"

namespace {
const char* kStart = "palvena/palvena_game_play/gamePlay";
/// How long a Deal waits for the server before the bet may be placed again.
constexpr double kStartGiveUpMs = 60 * 1000;
// Places where the bars and the alert wait out of the way. The top bar, the details and the alert
// slide to y 0 when shown.
constexpr double kHudOutY = -60, kBetBarOutY = 80, kDetailsOutY = 200, kAlertOutY = -700;
const char* kBetButtons[] = {"minus_mc", "plus_mc", "betMin_mc", "betMax_mc"};

// Cuts the fraction off, so 250.75 becomes "250". Going through an integer also avoids the
// stream's exponent form, which would print a million as 1e+06.
std::string whole(double v) {
    std::ostringstream s;
    s << static_cast<long long>(v);
    return s.str();
}
}  // namespace

rt::Element* GameScreen::el(const std::string& path) {
    return findPath(path);
}

void GameScreen::setText(const std::string& path, const std::string& text) {
    // A path that leads nowhere, or to something other than a text field, is passed over without
    // error, so layouts may lack some fields.
    if (auto* t = dynamic_cast<rt::TextField*>(el(path))) t->text = text;
}

// Adds or removes a click handler. Removal must name the same method that was added; an element
// the layout lacks is skipped.
void GameScreen::listen(const char* path, bool on, void (GameScreen::*fn)(rt::Event&)) {
    rt::Element* e = el(path);
    if (!e) return;
    if (on)
        e->addEventListener(rt::pointer::CLICK, this, fn);
    else
        e->removeEventListener(rt::pointer::CLICK, this, fn);
}

void GameScreen::start() {
    for (const char* hidden : {"autocomplete_mc", "complete_mc", "Coin_Details_mc"})
        if (rt::Element* e = el(hidden)) e->visible = false;
    addBettingFun();
}

void GameScreen::showFigures() {
    Globe& g = Globe::self();
    setText("topHud_mc.name_txt", g.userName.value_or(""));
    setText("topHud_mc.level_txt", std::to_string(g.user_level));
    setText("topHud_mc.coins_txt", Globe::coinsText(g.user_coins));
    setText("topHud_mc.gold_txt", Globe::coinsText(g.Gold_Coin));
    if (auto* bar = dynamic_cast<rt::Clip*>(el("topHud_mc.loader_mc"))) bar->gotoAndStop(g.percentage);
}

void GameScreen::addBettingFun() {
    setText("gameDetails_mc.moves_txt", "0");
    // Each table opens at the lowest bet, and both bet figures are written from it, so they agree
    // from the start.
    totalBet = minimumBet;
    setText("bottomHud_mc.totalBet_txt", whole(totalBet));
    setText("gameDetails_mc.totalBet_txt", whole(totalBet));
    for (const char* hidden : {"gameover_mc", "gameclose_mc", "autocomplete_mc"})
        if (rt::Element* e = el(hidden)) e->visible = false;
    listen("topHud_mc.back_btn", true, &GameScreen::goBack);
    showFigures();
    if (auto* image = dynamic_cast<rt::PictureBox*>(el("topHud_mc.image"))) {
        image->visible = variant.showsPicture;
        if (variant.showsPicture && Globe::self().FB_ImageURL) image->load(*Globe::self().FB_ImageURL);
    }
    for (const char* b : kBetButtons) listen(b, true, &GameScreen::onClickBet);
    listen("deal_mc", true, &GameScreen::onClickDeal);
}

void GameScreen::onClickBet(rt::Event& e) {
    if (!e.currentTarget) return;
    const std::string& n = e.currentTarget->name;
    const double step = static_cast<double>(solitaire::Round::kBet.step);
    // Steps are clamped to the limits, so a bet less than one step from an end lands on it: with a
    // step of 100 and a maximum of 500, plus at 450 gives 500.
    if (n == "minus_mc") totalBet = std::max(totalBet - step, minimumBet);
    if (n == "plus_mc") totalBet = std::min(totalBet + step, maximumBet);
    if (n == "betMin_mc") totalBet = minimumBet;
    if (n == "betMax_mc") totalBet = maximumBet;
    sounds_.card_sound("chip");
    setText("bottomHud_mc.totalBet_txt", whole(totalBet));
    setText("gameDetails_mc.totalBet_txt", whole(totalBet));
}

void GameScreen::onClickDeal(rt::Event&) {
    Globe& g = Globe::self();
    // Compared before anything is disarmed, so after the alert the player can lower the bet and
    // tap Deal again. Practice costs nothing and skips this.
    if (!practice_ && g.user_coins < totalBet) {
        if (rt::Element* alert = el("Coin_alert")) {
            setText("Coin_alert.msg_txt", "Coins not enough to bet Purchaes coin to Bet");
            alert->visible = true;
            bringToFront(alert);
            rt_.tweens().slide(*alert, alert->x, 0, 3, rt::ease::elasticOut);
            listen("Coin_alert.ok_btn", true, &GameScreen::onCoinAlertOk);
        }
        return;
    }
    // Turned off before any request goes out, so a second tap cannot start another round or change
    // a bet already sent. The paths that end without a round turn it back on.
    armBetting(false);
    if (practice_) {
        // A practice table has no round on the server: it is dealt at once, for no coins.
        beginRound();
        if (rt::Element* hud = el("topHud_mc")) rt_.tweens().slide(*hud, hud->x, kHudOutY, 0.5);
        dealPractice();
        return;
    }
    // The last round's result goes first: a new start would close that round unpaid.
    if (call_retrying_pending(kResultService)) {
        setText("notice_txt", kReconnecting);
        armBetting(true);
        return;
    }
    startRound();
}

void GameScreen::startRound() {
    Globe& g = Globe::self();
    // The answer may come after the screen is gone; a weak pointer lets the handlers do nothing
    // then, instead of keeping the screen alive.
    std::weak_ptr<GameScreen> self = std::static_pointer_cast<GameScreen>(shared_from_this());
    rt::Record start{{"name", g.userName ? rt::Value(*g.userName) : rt::Value(rt::Null{})},
                     {"game_type", "single"},
                     {"bet_money", totalBet},
                     {"status", "started"},
                     {"game_id", variant.gameId}};
    // Nothing is dealt before the server has opened the round: with the server away, the
    // Deal waits (and says so) instead of dealing a round that could never pay.
    RetryHandlers h;
    h.answered = [self](const rt::Record& a) {
        if (auto s = self.lock()) s->onStartAnswer(a);
    };
    h.retrying = [self] {
        if (auto s = self.lock()) s->setText("notice_txt", kReconnecting);
    };
    // Giving up is passed on as an empty record, which onStartAnswer takes for no answer and shows
    // as the server-down notice.
    h.gaveUp = [self] {
        if (auto s = self.lock()) s->onStartAnswer({});
    };
    call_retrying(kStart, start, std::move(h), RetryPolicy{.giveUpAfterMs = kStartGiveUpMs});
}

// Switches the four bet buttons and Deal together and dims them to half while off, so what is seen
// matches what can be tapped.
void GameScreen::armBetting(bool on) {
    for (const char* b : kBetButtons) listen(b, on, &GameScreen::onClickBet);
    listen("deal_mc", on, &GameScreen::onClickDeal);
    for (const char* b : {"minus_mc", "plus_mc", "betMin_mc", "betMax_mc", "deal_mc"})
        if (rt::Element* e = el(b)) e->alpha = on ? 1 : 0.5;
}

// Shared by coin and practice tables. For a coin round it may run only once the server has
// accepted the start, because the bet is taken from the shown balance here.
void GameScreen::beginRound() {
    Globe& g = Globe::self();
    listen("scroller_mc", true, &GameScreen::topHud);
    DEAL = !practice_;  // a practice table has no round to report
    if (!practice_) {
        g.user_coins -= static_cast<std::int64_t>(totalBet);
        setText("topHud_mc.coins_txt", Globe::coinsText(g.user_coins));
        setText("topHud_mc.gold_txt", Globe::coinsText(g.Gold_Coin));
    }
    if (rt::Element* bar = el("bottomHud_mc")) rt_.tweens().slide(*bar, bar->x, kBetBarOutY, 1);
    if (rt::Element* details = el("gameDetails_mc")) {
        // Set below its place first, so that the slide to 0 has a distance to cover wherever the
        // panel was left.
        details->y = kDetailsOutY;
        details->visible = true;
        rt_.tweens().slide(*details, details->x, 0, 1);
    }
    startTimer();
}

void GameScreen::onCoinAlertOk(rt::Event&) {
    // Removed here because each shortage alert adds the handler again.
    listen("Coin_alert.ok_btn", false, &GameScreen::onCoinAlertOk);
    if (rt::Element* alert = el("Coin_alert")) rt_.tweens().slide(*alert, alert->x, kAlertOutY, 2, rt::ease::elasticOut);
}

// Decides whether there is a round at all. Any message but the variant's own start answer leaves
// the coins untouched, shows the reason and opens betting again.
void GameScreen::onStartAnswer(const rt::Record& a) {
    setText("notice_txt", "");
    if (!rt::message_is(a.get("message"), variant.startAnswer)) {
        // No round on the server (refused, or never answered): the bet stays to be placed.
        setText("notice_txt", a.empty() ? Amfcall::kServerDownNotice : rt::to_text(a.get("message")));
        armBetting(true);
        return;
    }
    beginRound();
    // The id must be stored before the deal: the requests that ask for the cards send it to say
    // which round they mean.
    Globe::setText(Globe::self().mini_game_id, a.get("roundId"));
    setText("gameId_txt", Globe::self().mini_game_id.value_or(""));
    if (rt::Element* hud = el("topHud_mc")) rt_.tweens().slide(*hud, hud->x, kHudOutY, 0.5);
    // The deal stays on the web host; its cards are told as they come face-up.
    dealTold();
    dealAfterStart();
}

void GameScreen::dealAfterStart() {
    // A table that already has cards is left as it is, so a repeated call cannot deal over it.
    if (!cards_.empty()) return;
    setInitCards();
}

void GameScreen::startTimer() {
    // One tick a second, gamePlaySec ticks in all. Assigning a new timer also discards the one
    // from an earlier round.
    timer_ = std::make_unique<rt::Timer>(rt_.scheduler(), 1000, static_cast<int>(gamePlaySec));
    timer_->addEventListener(rt::TIMER, this, &GameScreen::onTimerRunning);
    timer_->start();
}

void GameScreen::stopTimer() {
    if (timer_) timer_->stop();
}

void GameScreen::onTimerRunning(rt::Event&) {
    // The end is read from the timer's own count, which goes on through the bonus game, while
    // gameTime stands still there.
    bool last = timer_ && timer_->currentCount() >= static_cast<int>(gamePlaySec);
    // During the bonus game neither the shown clock nor the idle count advances, and no hint
    // appears.
    if (Globe::self().Bonus_Game) {
        // The round still ends: it times out when the bonus game closes.
        if (last) timeUpInBonus_ = true;
        return;
    }
    // Stops at zero, so the clock never shows a negative time.
    if (gameTime > 0) --gameTime;
    setText("timer_txt", solitaire::secTomin(gameTime));
    Globe::self().Game_Time = solitaire::minutes_left(gameTime);
    // Counts before testing, so hints come at the tenth, twentieth and thirtieth idle tick, not
    // straight after a move has set the count to zero.
    if (++_autoHintTimeCnt % 10 == 0) onShowAutoHint();
    if (last) {
        stopTimer();
        onGameOver(false);
    }
}

// Brings the top bar down for about three seconds; hudTimer sends it back up.
void GameScreen::topHud(rt::Event&) {
    rt::Element* hud = el("topHud_mc");
    if (!hud) return;
    rt_.tweens().slide(*hud, hud->x, 0, 0.5);
    // A second tap while the bar is down starts its three seconds again.
    if (!hud_Timer_) {
        // Made at the first tap and kept for later ones. It has no tick limit, so hudTimer has to
        // stop it.
        hud_Timer_ = std::make_unique<rt::Timer>(rt_.scheduler(), 1000);
        hud_Timer_->addEventListener(rt::TIMER, this, &GameScreen::hudTimer);
    }
    // Both the timer and the tick count go back to zero, or a tap two seconds in would leave the
    // bar only one more second.
    hud_Timer_->reset();
    timer_count = 0;
    hud_Timer_->start();
}

void GameScreen::hudTimer(rt::Event&) {
    // The first two ticks only count; the third stops the timer and slides the bar away.
    if (++timer_count < 3) return;
    hud_Timer_->reset();
    timer_count = 0;
    if (rt::Element* hud = el("topHud_mc")) rt_.tweens().slide(*hud, hud->x, kHudOutY, 0.5);
}

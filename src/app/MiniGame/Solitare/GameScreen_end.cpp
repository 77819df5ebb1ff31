// The end of a round: the game over, the result report and its answer, the level report, the
// won, timed-out and result panels, leaving, and the winner share.

#include "MiniGame/Solitare/GameScreen.hpp"
#include "common/coin_count.hpp"
#include "common/FaceBook_share.hpp"
#include "common/Globe.hpp"
#include "common/call_retrying.hpp"
#include "common/table_motion.hpp"
#include "runtime/clip.hpp"
#include "runtime/log.hpp"
#include "runtime/text_field.hpp"

namespace {
constexpr double kCloseInY = -300, kCloseOutY = -1100;
/// How long a result is asked again before the screen stops saying so (the server keeps
/// the round open until then).
constexpr double kResultGiveUpMs = 10 * 60 * 1000;

/// The session's part of a result answer: the balance, and the lobby told to show it. It
/// happens also when the screen that asked is gone.
void take_result(const rt::Record& a) {
    if (!rt::message_is(a.get("message"), "solitaire_gamePlayComplete")) return;
    Globe& g = Globe::self();
    Globe::setInt(g.user_coins, a.get("totalCoins"));
    g.custom_dispatcher.getData(rt::Record{{"message", "coin balance"}});
}

void root_input(bool on) {
    if (rt::Clip* root = Globe::self().realStage) root->mouseChildren = on;
}
}  // namespace

namespace {
/// Where a won round's stars burst out: the middle of the foundations' column.
constexpr rt::Point kFoundationsMiddle{740, 250};

/// The whole deck off the foundations, the top card of each first.
std::vector<rt::Element*> cascade_cards(rt::Element& screen) {
    std::vector<rt::Element*> out;
    for (int rank = 13; rank >= 1; --rank)
        for (int suit = 1; suit <= 4; ++suit)
            if (rt::Element* c = screen.findDescendant("card_" + std::to_string(suit) + "_" + std::to_string(rank)))
                out.push_back(c);
    return out;
}
}  // namespace

void GameScreen::setRootInput(bool on) {
    root_input(on);
}

void GameScreen::onGameOver(bool won) {
    if (over_) return;
    over_ = true;
    stopTimer();
    // The panels are the screen's own children and dim the table: the cards take no tap.
    rt_.scheduler().cancel(enableCall_);
    enableScreen();
    using End = solitaire::Round::End;
    settlement_ = round_.settle(static_cast<std::int64_t>(totalBet), won ? End::Won : End::TimeUp,
                                won ? Globe::self().Game_Time : 0);
    int award = static_cast<int>(settlement_->experience);
    sounds_.card_sound(won ? "win" : "lose");
    if (won) {
        table_motion::burst(*this, kFoundationsMiddle);
        if (rt::Element* panel = el("complete_mc")) {
            bringToFront(panel);
            panel->visible = true;
            table_motion::cascade(*this, cascade_cards(*this), panel);
        }
        listen("complete_mc.yes_mc", true, &GameScreen::restart_again);
        listen("complete_mc.no_mc", true, &GameScreen::restart_again);
    } else {
        if (rt::Element* panel = el("gameover_mc")) {
            bringToFront(panel);
            panel->visible = true;
        }
        setText("gameover_mc.coins_txt", std::to_string(static_cast<long long>(totalBet)));
        listen("gameover_mc.ok_btn", true, &GameScreen::gameOverClose);
    }
    showVerdict();
    if (practice_) {
        showPracticeFigures();  // nothing to settle: no coins were staked
        return;
    }
    setRootInput(false);
    // The round is settled first: the server grants the level report's award only for a
    // round it has paid or closed.
    sendResult(won ? "complete" : "incomplete", won ? Globe::self().Game_Time : 0, true, award);
}

void GameScreen::sendResult(const std::string& status, int timeFinish, bool thenLevel, int award) {
    Globe& g = Globe::self();
    DEAL = false;  // reported: leaving now has nothing more to tell
    g.Bonus_Status = round_.bonusStatus();
    rt::Record r{{"name", g.userName ? rt::Value(*g.userName) : rt::Value(rt::Null{})},
                 {"game_type", "single"},
                 {"status", status},
                 {"game_id", variant.gameId},
                 {"roundId", g.mini_game_id ? rt::Value(*g.mini_game_id) : rt::Value(rt::Null{})},
                 {"time_finish", timeFinish},
                 {"bonus_status", g.Bonus_Status},
                 {"moves", std::to_string(noOfMoves)},
                 {"round_moves", round_.log().text()}};
    std::weak_ptr<GameScreen> self = std::static_pointer_cast<GameScreen>(shared_from_this());
    auto level = [self, thenLevel, award] {
        if (!thenLevel) return;
        Globe::self().lvl_manage.award(award, [self](bool ok) {
            root_input(true);  // the player is never kept waiting past this answer
            auto s = self.lock();
            if (!s || !ok) return;
            s->setText("topHud_mc.gold_txt", Globe::coinsText(Globe::self().Gold_Coin));
            if (auto* bar = dynamic_cast<rt::Clip*>(s->el("topHud_mc.loader_mc")))
                bar->gotoAndStop(Globe::self().percentage);
        });
    };
    // A won round's coins must not be lost in a blink of the server: the result is asked
    // again until it is answered (the server settles a round once).
    RetryHandlers h;
    h.answered = [self, level](const rt::Record& a) {
        take_result(a);
        if (auto s = self.lock()) s->onResultAnswer(a);
        level();
    };
    h.retrying = [self] {
        root_input(true);  // the player goes on to the result panel, which says so
        if (auto s = self.lock()) {
            s->resultRetrying_ = true;
            s->showResultFigures();
        }
    };
    h.gaveUp = [self] {
        root_input(true);
        rt::log::info("solitaire: the result was never answered");
        if (auto s = self.lock()) {
            s->resultRetrying_ = false;
            s->setText("Coin_Details_mc.status_txt", Amfcall::kServerDownNotice);
        }
    };
    call_retrying(kResultService, r, std::move(h), RetryPolicy{.giveUpAfterMs = kResultGiveUpMs});
}

void GameScreen::onResultAnswer(const rt::Record& a) {
    resultRetrying_ = false;
    if (!rt::message_is(a.get("message"), "solitaire_gamePlayComplete")) {
        rt::log::info("solitaire: the result brought no figures (" + rt::to_text(a.get("message")) + ")");
        showResultFigures();
        return;
    }
    result_ = a;
    coin_count::show(el("topHud_mc.coins_txt"), Globe::self().user_coins);
    showResultFigures();
}

void GameScreen::showResultFigures() {
    rt::Element* panel = el("Coin_Details_mc");
    if (!panel || !panel->visible) return;
    setText("Coin_Details_mc.status_txt", resultRetrying_ ? kReconnecting : "");
    if (rt::Element* share = el("Coin_Details_mc.FB_SHARE_1")) share->visible = result_.has_value();
    if (!result_) return;
    setText("Coin_Details_mc.coins_txt", rt::to_text(result_->get("winningCoins")));
    setText("Coin_Details_mc.TimeBonus_txt", rt::to_text(result_->get("timeBonus")));
    setText("Coin_Details_mc.Bonus_txt", rt::to_text(result_->get("bonus")));
    listen("Coin_Details_mc.FB_SHARE_1", true, &GameScreen::Facebook_Share);
}

void GameScreen::restart_again(rt::Event& e) {
    listen("complete_mc.yes_mc", false, &GameScreen::restart_again);
    listen("complete_mc.no_mc", false, &GameScreen::restart_again);
    if (e.currentTarget && e.currentTarget->name == "no_mc") closegame = true;
    if (rt::Element* p = el("complete_mc")) p->visible = false;
    rt::Element* panel = el("Coin_Details_mc");
    if (!panel) return;
    bringToFront(panel);
    panel->visible = true;
    showResultFigures();
    // Without the server's figures the panel keeps its texts, and OK still goes on.
    listen("Coin_Details_mc.yes_mc", true, &GameScreen::Coin_ok);
}

void GameScreen::postClose() {
    Globe& g = Globe::self();
    g.custom_dispatcher.getData(rt::Record{{"message", variant.closeMessage}});
    if (rt::Clip* root = g.realStage)
        if (auto* t = dynamic_cast<rt::TextField*>(root->getChildByName("coins_txt")))
            if (!t->text.empty()) t->text = Globe::coinsText(g.user_coins);
}

void GameScreen::Coin_ok(rt::Event&) {
    listen("Coin_Details_mc.yes_mc", false, &GameScreen::Coin_ok);
    listen("Coin_Details_mc.FB_SHARE_1", false, &GameScreen::Facebook_Share);
    if (rt::Element* panel = el("Coin_Details_mc")) panel->visible = false;
    auto keep = shared_from_this();  // the holder lets go of this screen while it hears this
    if (!closegame) {
        rt::Event ev(GAME_OVER);
        dispatchEvent(ev);
    } else {
        postClose();
    }
}

void GameScreen::gameOverClose(rt::Event&) {
    listen("gameover_mc.ok_btn", false, &GameScreen::gameOverClose);
    stopTimer();
    auto keep = shared_from_this();
    rt::Event ev(GAME_OVER);
    dispatchEvent(ev);
}

void GameScreen::goBack(rt::Event&) {
    rt::Element* panel = el("gameclose_mc");
    if (!panel) return;
    bringToFront(panel);
    panel->visible = true;
    rt_.tweens().slide(*panel, panel->x, kCloseInY, 2, rt::ease::elasticOut);
    listen("gameclose_mc.yes_mc", true, &GameScreen::close_game);
    listen("gameclose_mc.no_mc", true, &GameScreen::close_game);
}

void GameScreen::close_game(rt::Event& e) {
    listen("gameclose_mc.yes_mc", false, &GameScreen::close_game);
    listen("gameclose_mc.no_mc", false, &GameScreen::close_game);
    if (rt::Element* panel = el("gameclose_mc")) rt_.tweens().slide(*panel, panel->x, kCloseOutY, 2, rt::ease::elasticOut);
    if (!e.currentTarget || e.currentTarget->name != "yes_mc") return;
    if (hud_Timer_) hud_Timer_->reset();
    auto keep = shared_from_this();
    if (DEAL) {
        settlement_ = round_.settle(static_cast<std::int64_t>(totalBet), solitaire::Round::End::Left, 0);
        sendResult("incomplete", Globe::self().Game_Time, false, static_cast<int>(settlement_->experience));
    }
    stopTimer();
    tellVerdictOnLeaving();
    postClose();
}

void GameScreen::Facebook_Share(rt::Event&) {
    std::string link = rt_.settings().get(variant.shareLinkSetting);
    std::string host = rt_.settings().get("web_host");
    share_->init(share_post(variant.shareDescription, link, host + variant.shareImage));
}

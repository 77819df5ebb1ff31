// The lobby's daily bonus: the countdown on Daily_Coins, the seven-day panel, the collection
// and its report to the game server.
#include <cmath>

#include "common/app_sound.hpp"
#include "View/MainView.hpp"
#include "common/Globe.hpp"
#include "runtime/runtime.hpp"
#include "runtime/text_field.hpp"

namespace {
const char* kCollectService = "palvena/palvena_collectBonus/collectBonus";
constexpr int kTiles = 7;

// Takes a double because Days is one; the loops pass an int that widens to it, so day 3 gives
// "Day_3" either way.
std::string tile_name(double day) {
    return "Day_" + rt::number_text(day);
}
}  // namespace

// Searches inside Daily_Bonus afresh on each call and keeps no pointer; a panel or part that is
// not there gives null, which every caller has to test.
rt::Element* MainView::bonusPart(const std::string& name) const {
    rt::Element* panel = root_.getChildByName("Daily_Bonus");
    return panel ? panel->findDescendant(name) : nullptr;
}

void MainView::detachBonus() {
    // Leader_Board is in the list because onCollectAnswer can put Close_Board on its button too; a
    // handler left on either would be called on a destroyed view.
    for (const char* panel : {"Daily_Bonus", "Leader_Board"})
        if (rt::Element* p = root_.getChildByName(panel))
            if (rt::Element* close = p->findDescendant("close_mc")) close->detachAll(this);
    for (int day = 1; day <= kTiles; ++day)
        if (rt::Element* tile = bonusPart(tile_name(day))) tile->detachAll(this);
    if (rt::Element* daily = root_.findPath("hitter_mc.Daily_Coins")) daily->detachAll(this);
}

void MainView::startDailyBonus() {
    Globe& g = Globe::self();
    // Seconds start at 60, a full minute, so the minutes first drop on the sixtieth tick.
    countdown = {g.Hours, g.Minutes, 60};
    Days = g.Bonus_day;
    if (rt::Runtime* rt = root_.runtime()) {
        Daily_timer = std::make_unique<rt::Timer>(rt->scheduler(), 1000);
        Daily_timer->addEventListener(rt::TIMER, this, &MainView::onCountdown);
        Daily_timer->start();
    }
    // In this view coin_collected is true while a collection is still open, and false when none is
    // due or it has been used. It must be set before Bonus() runs, which picks the look of the
    // tiles by it.
    if (Days == 0) {
        g.coin_collected = false;
    } else if (Days >= 1) {
        g.coin_collected = true;
        Bonus();
    }
}

void MainView::onCountdown(rt::Event&) {
    countdown.tick();
    // Away from the lobby the count goes on but there is no text to write.
    if (root_.currentFrame() != 3) return;
    if (auto* t = dynamic_cast<rt::TextField*>(root_.findPath("hitter_mc.Daily_Coins.Bonus_Time")))
        t->text = countdown.text();
}

void MainView::Bonus_Click(rt::Event&) {
    Bonus();
}

void MainView::Bonus() {
    Globe& g = Globe::self();
    rt::Runtime* rt = root_.runtime();
    rt::Element* panel = root_.getChildByName("Daily_Bonus");
    if (!rt || !panel) return;
    rt->tweens().slide(*panel, 0, 0, 2, rt::ease::elasticOut);
    if (rt::Element* close = bonusPart("close_mc"))
        close->addEventListener(rt::pointer::CLICK, this, &MainView::Close_Board);
    // The leaderboard goes to the same 0, 500 place that Close_Board uses, so the two panels do
    // not lie over each other.
    if (rt::Element* board = root_.getChildByName("Leader_Board")) rt->tweens().slide(*board, 0, 500, 0.5);
    if (g.coin_collected && Days >= 1) {
        // All seven tiles get the handler, not just today's, since a tap on any of them uses up
        // the collection.
        for (int day = 1; day <= kTiles; ++day)
            if (rt::Element* tile = bonusPart(tile_name(day))) {
                tile->addEventListener(rt::pointer::CLICK, this, &MainView::Daily_Bonus);
                tile->alpha = 0.4;
            }
        // Has to follow the loop, which has just dimmed today's tile with the rest.
        if (rt::Element* today = bonusPart(tile_name(Days))) today->alpha = 1;
    } else if (!g.coin_collected) {
        for (int day = 1; day <= kTiles; ++day)
            if (rt::Element* tile = bonusPart(tile_name(day))) tile->alpha = 0.2;
        if (rt::Element* win = bonusPart("win_page")) win->visible = false;
    }
}

void MainView::Daily_Bonus(rt::Event& e) {
    Globe& g = Globe::self();
    if (rt::Element* close = bonusPart("close_mc"))
        close->addEventListener(rt::pointer::CLICK, this, &MainView::Close_Board);
    rt::Element* today = bonusPart(tile_name(Days));
    if (!g.coin_collected) {
        if (today) today->alpha = 0.4;
        return;
    }
    // The first tap uses up this run's collection, whichever tile it hits.
    g.coin_collected = false;
    // The flag is already down here, so with Days at 3 a tap on Day_5 credits nothing and a later
    // tap on Day_3 stops at the test above.
    if (!today || e.currentTarget != today) return;
    today->alpha = 0.4;
    if (rt::Element* win = bonusPart("win_page")) win->visible = true;
    if (auto* coins = dynamic_cast<rt::TextField*>(bonusPart("Bonus_coins")))
        coins->text = rt::number_text(g.Daily_amount);
    // Credited at once; the server's answer only moves the countdown.
    app_sound("coin");
    // Converting a NaN or an infinity to an integer is undefined, so such an amount counts as 0; a
    // fraction is cut off, 50.9 adding 50.
    g.user_coins += static_cast<std::int64_t>(std::isfinite(g.Daily_amount) ? g.Daily_amount : 0);
    if (auto* t = dynamic_cast<rt::TextField*>(root_.getChildByName("coins_txt")))
        t->text = Globe::coinsText(g.user_coins);
    // Registered before the call goes out, so the answer cannot be missed.
    g.amf_instance.addEventListener(Amfcall::AMF_RESPONSE, this, &MainView::onCollectAnswer);
    g.amf_instance.functioncall(kCollectService, rt::Record{{"userName", rt::Value(g.userName.value_or(""))},
                                                            {"day", rt::Value(Days)}});
}

// AMF_RESPONSE is sent for the answer to any call, not just the collection, so the message decides
// what to do and an unknown one is ignored. The figures come from amf_obj, which Amfcall fills
// before it sends the event.
void MainView::onCollectAnswer(rt::Event&) {
    const rt::Record& answer = Globe::self().amf_obj;
    const rt::Value& m = answer.get("message");
    if (rt::message_is(m, "Successfully Updated")) {
        // The seconds are left alone, so the running minute goes on from where it was.
        countdown.hour = rt::to_real(answer.get("hours"));
        countdown.min = rt::to_real(answer.get("minutes"));
    } else if (rt::message_is(m, "LeaderBoard Details")) {
        // Closing the leaderboard then takes the bonus panel out as well.
        if (rt::Element* board = root_.getChildByName("Leader_Board"))
            if (rt::Element* close = board->findDescendant("close_mc"))
                close->addEventListener(rt::pointer::CLICK, this, &MainView::Close_Board);
    }
}

// Only slides the panels away: they stay children of the root, where Bonus() finds them again.
void MainView::Close_Board(rt::Event&) {
    rt::Runtime* rt = root_.runtime();
    if (!rt) return;
    for (const char* name : {"Leader_Board", "Daily_Bonus"})
        if (rt::Element* panel = root_.getChildByName(name)) rt->tweens().slide(*panel, 0, 500, 2, rt::ease::elasticOut);
}

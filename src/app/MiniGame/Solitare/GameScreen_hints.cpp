// Help for an idle player and the end of a table that plays itself: the hint pulse, the
// auto-complete offer and its run, and the opening of the bonus game.

#include "MiniGame/Solitare/BonusGame.hpp"
#include "MiniGame/Solitare/GameScreen.hpp"
#include "common/Globe.hpp"
#include "rules/solitaire/hint.hpp"
#include "rules/solitaire/pace.hpp"
#include "rules/solitaire/round_clock.hpp"

namespace {
constexpr double kPulseSeconds = 0.5;
// Six legs of half a second make a pulse of three seconds. The number must stay even: the tint
// goes out and back in pairs, so an odd count would end on full red.
constexpr int kPulseLegs = 6;
}  // namespace

void GameScreen::pulseHint(const solitaire::Hint& h) {
    switch (h.kind) {
        case solitaire::Hint::Kind::Card:
        case solitaire::Hint::Kind::Stock: {
            const CardList& list = lists_[solitaire::list_name(h.list)];
            // A solver's hint is worked out in the background and shown later, so its index is
            // checked against the list as it is now; one past the end shows nothing.
            if (h.index >= list.size()) return;
            if (h.kind == solitaire::Hint::Kind::Stock) bringToFront(list[h.index].get());
            highlightAnimation(*list[h.index]);
            break;
        }
        case solitaire::Hint::Kind::Recycle:
            if (rt::Element* spot = el("getMore_mc")) highlightAnimation(*spot);
            break;
        case solitaire::Hint::Kind::None:
            break;
    }
}

void GameScreen::highlightAnimation(rt::Element& e) {
    // Running tweens are finished rather than killed, so a card still sliding lands in its place
    // before it pulses.
    rt_.tweens().finishTweensOf(&e);
    // The pulse swings between the tint it finds and red, so it has to start from no tint.
    e.tint = {};
    rt::TweenTo to;
    to.tint = rt::Tint{rt::Color{255, 0, 0, 255}, 0.5};
    rt::TweenOptions o;
    o.seconds = kPulseSeconds;
    o.repeat = kPulseLegs - 1;
    o.yoyo = true;
    o.onComplete = [&e] { e.tint = {}; };
    rt_.tweens().to(e.shared_from_this(), to, o);
}

// Reached from addMoveCnt after each counted move, and from onRevealAnswer when a reveal makes the
// table ready. A player who answers no is therefore asked again at the next move while the table
// stays ready.
void GameScreen::checkAutoComplete() {
    if (round_.table().autoCompleteReady()) askAutoCompleteGame();
}

void GameScreen::askAutoCompleteGame() {
    rt::Element* offer = el("autocomplete_mc");
    if (!offer) return;
    offer->visible = true;
    bringToFront(offer);
    listen("autocomplete_mc.yes_mc", true, &GameScreen::onClickAutoComplete);
    listen("autocomplete_mc.no_mc", true, &GameScreen::onClickAutoComplete);
}

void GameScreen::onClickAutoComplete(rt::Event& e) {
    listen("autocomplete_mc.yes_mc", false, &GameScreen::onClickAutoComplete);
    listen("autocomplete_mc.no_mc", false, &GameScreen::onClickAutoComplete);
    if (rt::Element* p = el("autocomplete_mc")) p->visible = false;
    // Readiness is asked again here because the table may have changed while the offer stood open.
    if (!e.currentTarget || e.currentTarget->name != "yes_mc" || !round_.table().autoCompleteReady()) return;
    setRootInput(false);
    disableScreen();
    std::array<int, 4> suits = round_.table().autoCompleteSuits();
    // Entry f of suits belongs to foundation f + 1. With suits {2, 0, 3, 1}, suit 3 is found at f
    // = 2 and goes to foundation 3.
    auto home = [&suits](int suit) {
        for (int f = 0; f < 4; ++f)
            if (suits[static_cast<std::size_t>(f)] == suit) return solitaire::foundation(f + 1);
        return solitaire::foundation(1);
    };
    CardList kings;
    int d = 0;
    for (int p = 1; p <= 7; ++p) {
        CardList& pile = lists_[solitaire::list_name(solitaire::pile(p))];
        // This loop only sets the picture moving, pile by pile from the top card down. It has to
        // run before the model's autoComplete and the sync calls, while the screen's lists still
        // hold the cards on the piles.
        for (auto it = pile.rbegin(); it != pile.rend(); ++it) {
            CardBase& c = **it;
            rt::Element& spot = getMcFromArrStr(solitaire::list_name(home(c.cardSet)));
            if (c.cardNumber == 13) kings.push_back(*it);
            bringToFront(&c);
            rt_.tweens().killTweensOf(&c);
            c.tint = {};
            c.finalPosX = spot.x;
            c.finalPosY = spot.y;
            rt::TweenTo to;
            to.x = spot.x;
            to.y = spot.y;
            rt::TweenOptions o;
            o.seconds = 0.2;
            // Starts are 0.05 seconds apart across all piles: with 30 cards the last leaves at 1.5
            // seconds and lands at 1.7.
            o.delay = ++d * 0.05;
            rt_.tweens().to(it->get()->shared_from_this(), to, o);
        }
    }
    // Cards were raised pile by pile, not by rank, so a king may lie under a lower card of its
    // suit. Raising the kings last leaves them on top of the foundations.
    for (auto& k : kings) bringToFront(k.get());
    round_.autoComplete();
    for (int id = 0; id < solitaire::kListCount; ++id) sync(id);
    stopTimer();
    // Keeps addMoveCnt from scheduling a second end of the game.
    gameOverPending_ = true;
    gameOverCall_ = rt_.delayedCall(solitaire::pace::kAutoCompleteWaitMs, [this] { onGameOver(true); });
}

void GameScreen::showBonusGame() {
    _bonusGame = std::make_shared<BonusGame>(rt_, *this);
    addChild(_bonusGame);
    _bonusGame->open();
}

std::optional<solitaire::Round::Pick> GameScreen::pickBonus() {
    auto pick = round_.pickBonus();
    // The status is copied only for a pick the round took. In a coin round the outcome may still
    // be unknown here; onRevealAnswer copies it again once the answer brings it.
    if (pick) Globe::self().Bonus_Status = round_.bonusStatus();
    if (pick && pick->openCard == 0) askReveal();  // a coin round's pick is told by the web host
    return pick;
}

void GameScreen::onBonusClosed() {
    // The model leaves its bonus state first, so that a time-out handled below ends a round with
    // no bonus open.
    round_.closeBonus();
    // onTimerRunning sets the flag when the last tick falls inside the bonus game, and leaves the
    // ending to this method. A round already over is not ended twice.
    if (timeUpInBonus_ && !over_) {
        timeUpInBonus_ = false;
        // The clock ran out during the bonus game: it shows what is left, nothing.
        gameTime = 0;
        setText("timer_txt", solitaire::secTomin(0));
        onGameOver(false);
    }
}

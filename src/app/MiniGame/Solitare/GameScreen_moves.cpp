// Play on the table: a tap makes the move the rules model picks; the screen shows it, keeps
// the move history and the count, and reports cards reaching a foundation.

#include <cmath>

#include "MiniGame/Solitare/GameScreen.hpp"
#include "MiniGame/Solitare/strData.hpp"
#include "common/Globe.hpp"
#include "rules/solitaire/pace.hpp"
#include "runtime/text_field.hpp"

namespace {
constexpr double kNear = 10;
using solitaire::kStock;
using solitaire::kWaste;
}  // namespace

// Returns the name of the list the rules model chose, or an empty string when the card has no
// move. With doMoveAuto the move is also played, animated and reported.
std::string GameScreen::getBestMatch(CardBase& card, bool doMoveAuto) {
    int from = listOf(card);
    int to = round_.table().bestMove(from, indexOf(card));
    if (to < 0) return "";
    if (doMoveAuto) moveRun(card, to, true, true);
    return solitaire::list_name(to);
}

// Moves the card and the cards lying on it. The rules model decides first and the screen follows;
// a refused move returns false with nothing changed on the screen.
bool GameScreen::moveRun(CardBase& card, int to, bool animate, bool report) {
    int from = listOf(card);
    std::size_t index = indexOf(card);
    CardList run;
    const CardList& src = lists_[card.curPosArrName];
    // The run is copied before the model moves, because sync(from) takes these cards out of the
    // source list. Index 3 in a pile of 6 copies the last three cards.
    if (index < src.size()) run.assign(src.begin() + static_cast<std::ptrdiff_t>(index), src.end());
    solitaire::MoveOutcome m = round_.move(from, index, to);
    if (!m.done) return false;
    sync(from);
    sync(to);
    for (auto& c : run) {
        rt_.tweens().killTweensOf(c.get());
        // A hint pulse killed halfway no longer clears its own tint, so the card would stay
        // reddish.
        c->tint = {};
        // Raising the run from its lowest card to its top card keeps each card in front of the one
        // it lies on.
        bringToFront(c.get());
        // A dropped card goes straight to its rest, with the final position set to match, since
        // later taps and drops measure against it. An animated one is left to relayout.
        if (!animate) {
            rt::Point p = restOf(to, indexOf(*c));
            c->finalPosX = c->x = p.x;
            c->finalPosY = c->y = p.y;
        }
    }
    relayout(to, rt::ease::quartOut);
    // Reported only after both sync calls, so the lists handed over already show the card on its
    // foundation.
    if (report && !practice_ && solitaire::is_foundation(to)) {  // a practice table has no round
        std::array<const CardList*, 7> piles{};
        std::array<const CardList*, 4> found{};
        for (int p = 1; p <= 7; ++p)
            piles[static_cast<std::size_t>(p - 1)] = &lists_[solitaire::list_name(solitaire::pile(p))];
        for (int f = 1; f <= 4; ++f)
            found[static_cast<std::size_t>(f - 1)] = &lists_[solitaire::list_name(solitaire::foundation(f))];
        strData::strData1(piles, found);
    }
    afterMove(from, to, m);
    return true;
}

void GameScreen::afterMove(int from, int, const solitaire::MoveOutcome& m) {
    // The waste has a new top card, which must be fanned again and allowed input.
    if (from == kWaste) arrageOpenDeckCard();
    if (solitaire::is_pile(from)) {
        if (m.exposed) {
            CardList& src = lists_[solitaire::list_name(from)];
            // The round opens the star's bonus game (once a round).
            if (round_.bonusOpen() && !src.empty()) startBonusGame(*src.back());
            syncFaces(from);
        } else if (m.faceUpLeft) {
            Globe::self().Bonus_Status = round_.bonusStatus();  // an earlier bonus result is forgotten
        }
        relayout(from, rt::ease::quartOut);  // a tightened fan opens up again
    }
    // The model has already written its entry for this move; it is copied before anything else can
    // add another.
    recordEntry();
    addMoveCnt();
}

void GameScreen::recordEntry() {
    // Reads the model's newest entry, so this may be called only right after an action that wrote
    // one; an empty history has no back().
    const solitaire::Entry& e = round_.table().history().back();
    rt::Record r;
    if (e.kind == solitaire::Entry::Kind::Draw) {
        r.set("cardOpen", e.cardOpen);
    } else if (e.kind == solitaire::Entry::Kind::Move) {
        // Only a move that leaves a pile can turn a card up, so the field is left out for the
        // waste and the foundations.
        if (solitaire::is_pile(e.from)) r.set("openNewCard", e.openNewCard);
        r.set("totalCardMove", e.count);
        r.set("fromCardArrName", solitaire::list_name(e.from));
        r.set("toCardArrName", solitaire::list_name(e.to));
    }
    r.set("action", e.action());
    movementHistory.push_back(std::move(r));
}

// Finds the first list that the card's box touches and whose rules accept it. Piles are tried
// before foundations, so a card overlapping both goes to the pile.
std::string GameScreen::isHitMatchWithCard(CardBase& card) {
    rt::Rect box = card.getBounds();
    auto test = [&](int id) {
        const CardList& list = lists_[solitaire::list_name(id)];
        // An empty list has no card to touch, so its marked place on the table stands in as the
        // target.
        const rt::Element& target = list.empty() ? getMcFromArrStr(solitaire::list_name(id))
                                                 : static_cast<const rt::Element&>(*list.back());
        if (!target.getBounds().intersects(box)) return false;
        solitaire::Card c{card.cardSet, card.cardNumber, true};
        return round_.table().accepts(id, c);
    };
    for (int p = 1; p <= 7; ++p)
        if (test(solitaire::pile(p))) return solitaire::list_name(solitaire::pile(p));
    for (int f = 1; f <= 4; ++f)
        if (test(solitaire::foundation(f))) return solitaire::list_name(solitaire::foundation(f));
    return "";
}

// Closes each counted action, a move or a stock tap: it counts, restarts the idle time, and looks
// for an auto-complete or a won round.
void GameScreen::addMoveCnt() {
    ++noOfMoves;
    if (auto* details = findDescendant("gameDetails_mc"))
        if (auto* t = dynamic_cast<rt::TextField*>(details->findDescendant("moves_txt")))
            t->text = std::to_string(noOfMoves);
    Globe::self().Move_Count = noOfMoves;
    // onTimerRunning gives a hint at every tenth idle tick, so each action puts the next one ten
    // ticks away.
    _autoHintTimeCnt = 0;
    checkAutoComplete();
    if (round_.complete() && !gameOverPending_) {
        gameOverPending_ = true;
        disableScreen();  // the round is won: nothing more to play in the second before the panel
        gameOverCall_ = rt_.delayedCall(solitaire::pace::kWonWaitMs, [this] {
            // A stock tap's pending re-enable must not switch the finished table back on.
            rt_.scheduler().cancel(enableCall_);
            disableScreen();
            onGameOver(true);
        });
    }
}

void GameScreen::changeOpenCard() {
    sounds_.card_sound("card_flip");
    laterEnable(solitaire::pace::kStockLockMs);
    // The number of cards turned up; zero takes the other branch, where the cards are shown back
    // in the stock.
    int turned = round_.tapStock();
    sync(kStock);
    sync(kWaste);
    if (turned > 0) {
        rt::Element& spot = getMcFromArrStr("deckOpenedArr");
        CardList& waste = lists_["deckOpenedArr"];
        for (int k = 0; k < turned; ++k) {
            // Picks the cards just turned, oldest first. With 9 cards in the waste and 3 turned, k
            // = 0, 1, 2 gives indexes 6, 7 and 8, so the last one raised is the top card.
            auto c = waste[waste.size() - static_cast<std::size_t>(turned - k)];
            c->cardState(true, true);
            bringToFront(c.get());
            c->finalPosX = spot.x;
            c->finalPosY = spot.y + 30.0 * k;
            rt_.tweens().killTweensOf(c.get());
            c->tint = {};
            slideTo(*c, c->finalPosX, c->finalPosY, 0.5, rt::ease::linear);
        }
        // Fanning waits the half second the slides take. An earlier tap's pending call is dropped,
        // or it would fan the waste in the middle of this slide.
        rt_.scheduler().cancel(layoutCall_);
        layoutCall_ = rt_.delayedCall(500, [this] { arrageOpenDeckCard(); });
    } else {
        rt::Element& spot = getMcFromArrStr("deckClosedArr");
        for (auto& c : lists_["deckClosedArr"]) {
            // arrageOpenDeckCard hides waste cards below the fan, so they must be made visible
            // again on their way back.
            c->visible = true;
            c->cardState(false, true);
            c->finalPosX = spot.x;
            c->finalPosY = spot.y;
            slideTo(*c, spot.x, spot.y, 0.5, rt::ease::linear);
        }
    }
    recordEntry();
    addMoveCnt();
}

void GameScreen::arrageOpenDeckCard() {
    // Moves from the waste call this directly, so a call still pending from a stock tap is no
    // longer needed.
    rt_.scheduler().cancel(layoutCall_);
    layoutCall_ = 0;
    CardList& waste = lists_["deckOpenedArr"];
    rt::Element& spot = getMcFromArrStr("deckOpenedArr");
    const int size = static_cast<int>(waste.size());
    // The offset counts from the lowest card shown. With 5 cards and 3 shown, n is 3: the top card
    // (c = 1) sits 60 down, the next 30, the third 0, and the other two are hidden. With only 2
    // cards the top one sits at 30.
    const int n = std::min(noOfOpenCardShow, size);
    for (int c = 1; c <= size; ++c) {
        CardBase& card = *waste[static_cast<std::size_t>(size - c)];
        if (c > noOfOpenCardShow) {
            card.visible = false;
            continue;
        }
        card.visible = true;
        card.finalPosY = spot.y + std::abs(n - c) * 30.0;
        // Only the top card of the waste may be played.
        card.allowInput(c == 1);
        rt::TweenTo to;
        to.y = card.finalPosY;
        rt::TweenOptions o;
        o.seconds = 0.3;
        rt_.tweens().to(card.shared_from_this(), to, o);
    }
}

void GameScreen::slideTo(CardBase& card, double x, double y, double seconds, rt::Ease e) {
    rt_.tweens().slide(card, x, y, seconds, e);
}

void GameScreen::shake(CardBase& card) {
    rt::TweenTo to;
    to.x = card.finalPosX - 10;
    rt::TweenOptions o;
    o.seconds = 0.1;
    // Three repeats make four legs, so the card ends where it began. The caller must put it at its
    // rest first, since the shake returns to the x it started from.
    o.repeat = 3;
    o.yoyo = true;
    rt_.tweens().to(card.shared_from_this(), to, o);
}

// A tap arrives as a release and then a click. The release tries the list the card is lying over;
// the click asks the model for the best move, unless the release already made one.
void GameScreen::onCardMouseAction(rt::PointerEvent& e) {
    auto* card = dynamic_cast<CardBase*>(e.currentTarget);
    if (!card) return;
    // A drag's release and click are the drag's: it makes its own move (GameScreen_drag).
    if (drag_ && drag_->lifted) {
        if (e.type == rt::pointer::UP) endDrag(true);
        return;
    }
    // Set when a drop has used up the gesture; it swallows one click and is cleared, so the next
    // tap works as usual.
    if (dropTookClick_ && e.type == rt::pointer::CLICK) {
        dropTookClick_ = false;
        return;
    }
    sounds_.card_sound("card");
    if (!card->isOpen()) return;
    // Holds the card alive while the moves below rewrite the lists that own it.
    auto keep = card->shared_from_this();
    if (e.type == rt::pointer::UP) {
        // Only a resting top card is tested where it lies: a card in flight overlaps lists it
        // is merely passing, and a covered card would leave the cards on it behind.
        const CardList& own = lists_[card->curPosArrName];
        bool top = !own.empty() && own.back().get() == card;
        std::string dest = top && atRest(*card) ? isHitMatchWithCard(*card) : std::string();
        // Kept for the click that follows this release: without it the card would be moved a
        // second time.
        isCardMoveMatched_ = !dest.empty() && moveRun(*card, solitaire::list_by_name(dest), false, false);
        if (!isCardMoveMatched_ && !rt_.tweens().isTweening(card))  // one in flight keeps its own slide
            slideTo(*card, card->finalPosX, card->finalPosY, 0.3, rt::ease::quartOut);
        return;
    }
    // A card more than kNear from its rest on either axis is still in flight, and its click is
    // ignored: 8 off passes, 12 does not.
    bool near = std::fabs(card->x - card->finalPosX) <= kNear && std::fabs(card->y - card->finalPosY) <= kNear;
    if (!near || isCardMoveMatched_) return;
    if (getBestMatch(*card).empty()) {
        // With no move to make, the card is stopped and put exactly at rest, because shake swings
        // from there.
        rt_.tweens().killTweensOf(card);
        card->x = card->finalPosX;
        card->y = card->finalPosY;
        shake(*card);
    }
}

void GameScreen::onClickMain(rt::Event& e) {
    if (!e.target) return;
    if (e.target->name == "getMore_mc")
        changeOpenCard();
    else if (e.target->name == "undo_mc")
        undoMoves();
}

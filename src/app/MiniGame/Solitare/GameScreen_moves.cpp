// The rules of play: acceptance, the best move for a tap, the release test, the stock and the
// waste, bookkeeping and the move count.

#include <cmath>

#include "MiniGame/Solitare/GameScreen.hpp"
#include "MiniGame/Solitare/StaticLogic.hpp"
#include "MiniGame/Solitare/strData.hpp"
#include "common/Globe.hpp"
#include "runtime/text_field.hpp"

namespace {
constexpr double kNear = 10;
const std::string kStock = "deckClosedArr";
const std::string kWaste = "deckOpenedArr";

std::string pile(int p) {
    return "piles" + std::to_string(p) + "Arr";
}
std::string foundation(int f) {
    return "complete" + std::to_string(f) + "Arr";
}
const std::string& kind(const std::string& name) {
    static std::map<std::string, std::string> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, StaticLogic::base().getSortCardType(name)).first;
    return it->second;
}

std::size_t index_of(const GameScreen::CardList& list, const CardBase& card) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &card) return i;
    return list.size();
}
}  // namespace

bool GameScreen::accepts(const std::string& name, const CardBase& card) {
    const std::string& k = kind(name);
    auto it = lists_.find(name);
    if (it == lists_.end()) return false;
    const CardList& list = it->second;
    if (k == "piles") {
        if (list.empty()) return card.cardNumber == 13;
        const CardBase& top = *list.back();
        return top.oppositeColour(card) && top.cardNumber == card.cardNumber + 1;
    }
    if (k == "completeBase") {
        if (list.empty()) return card.cardNumber == 1;
        const CardBase& top = *list.back();
        return top.cardSet == card.cardSet && top.cardNumber == card.cardNumber - 1;
    }
    return false;
}

std::string GameScreen::getBestMatch(CardBase& card, bool doMoveAuto) {
    const std::string from = card.curPosArrName;
    const CardList& src = getArr(from);
    std::size_t at = index_of(src, card);
    if (at == src.size()) return "";
    bool alone = at + 1 == src.size();
    std::string dest;
    for (int f = 1; alone && f <= 4 && dest.empty(); ++f)
        if (foundation(f) != from && accepts(foundation(f), card)) dest = foundation(f);
    for (int p = 1; p <= 7 && dest.empty(); ++p)
        if (pile(p) != from && accepts(pile(p), card)) dest = pile(p);
    if (!dest.empty() && doMoveAuto) performMove(card, dest);
    return dest;
}

void GameScreen::performMove(CardBase& card, const std::string& toName) {
    const std::string from = card.curPosArrName;
    CardList& src = lists_[from];
    std::size_t at = index_of(src, card);
    CardList run(src.begin() + static_cast<std::ptrdiff_t>(at), src.end());
    for (auto& c : run) {
        rt_.tweens().killTweensOf(c.get());
        c->tint = {};
        swapCard(*c, src, index_of(src, *c), toName, true);
        bringToFront(c.get());
        slideTo(*c, c->finalPosX, c->finalPosY, 0.3, rt::ease::quartOut);
    }
    if (kind(toName) == "completeBase") {
        std::array<const CardList*, 7> piles{};
        std::array<const CardList*, 4> found{};
        for (int p = 1; p <= 7; ++p) piles[static_cast<std::size_t>(p - 1)] = &lists_[pile(p)];
        for (int f = 1; f <= 4; ++f) found[static_cast<std::size_t>(f - 1)] = &lists_[foundation(f)];
        strData::strData1(piles, found);
    }
    setUndoData(toName, from, static_cast<int>(run.size()));
}

std::string GameScreen::isHitMatchWithCard(CardBase& card) {
    rt::Rect box = card.getBounds();
    auto test = [&](const std::string& name) {
        const CardList& list = lists_[name];
        const rt::Element& target =
            list.empty() ? getMcFromArrStr(name) : static_cast<const rt::Element&>(*list.back());
        return target.getBounds().intersects(box) && accepts(name, card);
    };
    for (int p = 1; p <= 7; ++p)
        if (test(pile(p))) return pile(p);
    for (int f = 1; f <= 4; ++f)
        if (test(foundation(f))) return foundation(f);
    return "";
}

void GameScreen::swapCard(CardBase& card, CardList& from, std::size_t index, const std::string& toName,
                          bool keepDisplayed) {
    CardList& to = lists_[toName];
    rt::Element& spot = getMcFromArrStr(toName);
    rt::Point rest = kind(toName) == "completeBase" ? rt::Point{spot.x, spot.y} : getBestMovePos(to, spot);
    card.finalPosX = rest.x;
    card.finalPosY = rest.y;
    if (!keepDisplayed) {
        rt_.tweens().killTweensOf(&card);  // a slide still under way would carry it off again
        card.x = rest.x;
        card.y = rest.y;
    }
    card.curPosArrName = toName;
    if (index >= from.size()) return;
    to.push_back(from[index]);
    from.erase(from.begin() + static_cast<std::ptrdiff_t>(index));
}

void GameScreen::setUndoData(const std::string& toName, const std::string& fromName, int cardsMoved) {
    if (toName.empty()) return;
    const std::string& fromKind = kind(fromName);
    rt::Record entry;
    entry.set("action", fromKind + "_" + kind(toName));
    if (fromKind == "openDeck") {
        arrageOpenDeckCard();
        entry.set("totalCardMove", 1);
    } else if (fromKind == "piles") {
        CardList& src = lists_[fromName];
        bool opened = false;
        if (!src.empty()) {
            auto top = src.back();
            if (!top->isOpen()) {
                if (top->isStarCard()) startBonusGame(*top);
                top->cardState(true, true);
                opened = true;
            } else {
                Globe::self().Bonus_Status = 0;  // an earlier bonus result is forgotten
            }
        }
        entry.set("openNewCard", opened);
        entry.set("totalCardMove", cardsMoved);
    } else if (fromKind == "completeBase") {
        entry.set("totalCardMove", 1);
    } else {
        return;
    }
    entry.set("fromCardArrName", fromName);
    entry.set("toCardArrName", toName);
    movementHistory.push_back(std::move(entry));
    addMoveCnt();
}

void GameScreen::addMoveCnt() {
    ++noOfMoves;
    if (auto* details = findDescendant("gameDetails_mc"))
        if (auto* t = dynamic_cast<rt::TextField*>(details->findDescendant("moves_txt")))
            t->text = std::to_string(noOfMoves);
    Globe::self().Move_Count = noOfMoves;
    hintIdleCount = 0;
    checkAutoComplete();
    bool full = true;
    for (int f = 1; f <= 4; ++f) full = full && lists_[foundation(f)].size() >= 13;
    if (full && !gameOverPending_) {
        gameOverPending_ = true;
        gameOverCall_ = rt_.delayedCall(1000, [this] {
            // A stock tap's pending re-enable must not switch the finished table back on.
            rt_.scheduler().cancel(enableCall_);
            disableScreen();
            onGameOver(true);
        });
    }
}

void GameScreen::changeOpenCard() {
    sounds_.card_sound("card");
    CardList& stock = lists_[kStock];
    CardList& waste = lists_[kWaste];
    laterEnable(500);
    rt::Record entry;
    if (!stock.empty()) {
        rt::Element& spot = getMcFromArrStr(kWaste);
        int turned = 0;
        for (int k = 0; k < noOfOpenCardShow && !stock.empty(); ++k) {
            auto c = stock.back();
            c->cardState(true, true);
            bringToFront(c.get());
            c->finalPosX = spot.x;
            c->finalPosY = spot.y + 30.0 * k;
            rt_.tweens().killTweensOf(c.get());
            c->tint = {};
            slideTo(*c, c->finalPosX, c->finalPosY, 0.5, rt::ease::linear);
            c->curPosArrName = kWaste;
            waste.push_back(c);
            stock.pop_back();
            ++turned;
        }
        entry.set("cardOpen", turned);
        entry.set("action", "closeDeckToOpenDeck");
        movementHistory.push_back(std::move(entry));
        rt_.scheduler().cancel(layoutCall_);
        layoutCall_ = rt_.delayedCall(500, [this] { arrageOpenDeckCard(); });
    } else {
        rt::Element& spot = getMcFromArrStr(kStock);
        while (!waste.empty()) {
            auto c = waste.back();
            c->visible = true;
            c->cardState(false, true);
            c->finalPosX = spot.x;
            c->finalPosY = spot.y;
            slideTo(*c, spot.x, spot.y, 0.5, rt::ease::linear);
            c->curPosArrName = kStock;
            stock.push_back(c);
            waste.pop_back();
        }
        entry.set("action", "openDeckToCloseDeck");
        movementHistory.push_back(std::move(entry));
    }
    addMoveCnt();
}

void GameScreen::arrageOpenDeckCard() {
    rt_.scheduler().cancel(layoutCall_);
    layoutCall_ = 0;
    CardList& waste = lists_[kWaste];
    rt::Element& spot = getMcFromArrStr(kWaste);
    const int size = static_cast<int>(waste.size());
    const int n = std::min(noOfOpenCardShow, size);
    for (int c = 1; c <= size; ++c) {
        CardBase& card = *waste[static_cast<std::size_t>(size - c)];
        if (c > noOfOpenCardShow) {
            card.visible = false;
            continue;
        }
        card.visible = true;
        card.finalPosY = spot.y + std::abs(n - c) * 30.0;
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
    o.repeat = 3;
    o.yoyo = true;
    rt_.tweens().to(card.shared_from_this(), to, o);
}

void GameScreen::onCardMouseAction(rt::PointerEvent& e) {
    auto* card = dynamic_cast<CardBase*>(e.currentTarget);
    if (!card) return;
    sounds_.card_sound("card");
    if (!card->isOpen()) return;
    auto keep = card->shared_from_this();
    if (e.type == rt::pointer::UP) {
        // Only a resting top card is tested where it lies: a card in flight overlaps lists it
        // is merely passing, and a covered card would leave the cards on it behind.
        const CardList& own = lists_[card->curPosArrName];
        bool top = !own.empty() && own.back().get() == card;
        std::string dest = top && atRest(*card) ? isHitMatchWithCard(*card) : std::string();
        if (!dest.empty()) {
            std::string from = card->curPosArrName;
            CardList& src = lists_[from];
            swapCard(*card, src, index_of(src, *card), dest, false);
            isCardMoveMatched_ = true;
            setUndoData(dest, from, 1);
        } else {
            isCardMoveMatched_ = false;
            if (!rt_.tweens().isTweening(card))  // one in flight keeps its own slide
                slideTo(*card, card->finalPosX, card->finalPosY, 0.3, rt::ease::quartOut);
        }
        return;
    }
    bool near = std::fabs(card->x - card->finalPosX) <= kNear && std::fabs(card->y - card->finalPosY) <= kNear;
    if (!near || isCardMoveMatched_) return;
    if (getBestMatch(*card).empty()) {
        rt_.tweens().killTweensOf(card);
        card->x = card->finalPosX;
        card->y = card->finalPosY;
        shake(*card);
    }
}

bool GameScreen::atRest(const CardBase& card) {
    return card.x == card.finalPosX && card.y == card.finalPosY;
}

void GameScreen::onClickMain(rt::Event& e) {
    if (!e.target) return;
    if (e.target->name == "getMore_mc")
        changeOpenCard();
    else if (e.target->name == "undo_mc")
        undoMoves();
}

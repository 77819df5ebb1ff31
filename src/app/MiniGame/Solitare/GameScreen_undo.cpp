// Undo: each tap takes back the last entry of the move history, back to the deal.

#include "MiniGame/Solitare/GameScreen.hpp"
#include "runtime/log.hpp"

namespace {
const std::string kStock = "deckClosedArr";
const std::string kWaste = "deckOpenedArr";
}  // namespace

void GameScreen::undoMoves() {
    sounds_.card_sound("card");
    if (movementHistory.empty()) return;
    // Once the last foundation is full the won game over is on its way; taking the move back
    // then would leave a won round on an unfinished table.
    if (gameOverPending_) return;
    addMoveCnt();
    rt::Record entry = movementHistory.back();
    const std::string action = rt::to_text(entry.get("action"));
    const std::string fromName = rt::to_text(entry.get("fromCardArrName"));
    const std::string toName = rt::to_text(entry.get("toCardArrName"));
    CardList& stock = lists_[kStock];
    CardList& waste = lists_[kWaste];

    if (action == "closeDeckToOpenDeck") {
        rt::Element& spot = getMcFromArrStr(kStock);
        for (int i = rt::to_int(entry.get("cardOpen")); i > 0 && !waste.empty(); --i) {
            auto c = waste.back();
            c->cardState(false, true);
            c->finalPosX = spot.x;
            c->finalPosY = spot.y;
            bringToFront(c.get());
            slideTo(*c, spot.x, spot.y, 0.5, rt::ease::linear);
            c->curPosArrName = kStock;
            stock.push_back(c);
            waste.pop_back();
        }
        arrageOpenDeckCard();
    } else if (action == "openDeckToCloseDeck") {
        rt::Element& spot = getMcFromArrStr(kWaste);
        for (int c = 0; !stock.empty(); ++c) {
            auto card = stock.back();
            card->visible = true;
            card->cardState(true, true);
            bringToFront(card.get());
            card->finalPosX = spot.x;
            card->finalPosY = spot.y + (c % noOfOpenCardShow) * 30.0;
            slideTo(*card, card->finalPosX, card->finalPosY, 0.5, rt::ease::linear);
            card->curPosArrName = kWaste;
            waste.push_back(card);
            stock.pop_back();
        }
        arrageOpenDeckCard();
    } else if (action == "openDeck_piles" || action == "openDeck_completeBase") {
        undoToOpenDeck(getArr(toName));
    } else if (action == "piles_piles" || action == "piles_completeBase") {
        CardList& src = getArr(fromName);
        CardList& dst = getArr(toName);
        if (rt::to_int(entry.get("openNewCard")) != 0 && !src.empty()) src.back()->cardState(false, true);
        int count = action == "piles_piles" ? rt::to_int(entry.get("totalCardMove")) : 1;
        count = std::min<int>(count, static_cast<int>(dst.size()));
        rt::Element& spot = getMcFromArrStr(fromName);
        std::size_t first = dst.size() - static_cast<std::size_t>(count);
        CardList run(dst.begin() + static_cast<std::ptrdiff_t>(first), dst.end());
        for (auto& c : run) {
            rt::Point rest = getBestMovePos(src, spot);
            c->finalPosX = rest.x;
            c->finalPosY = rest.y;
            c->curPosArrName = fromName;
            src.push_back(c);
            dst.erase(dst.begin() + static_cast<std::ptrdiff_t>(first));
            bringToFront(c.get());
            slideTo(*c, rest.x, rest.y, 0.3, rt::ease::linear);
        }
    } else if (action == "completeBase_piles" || action == "completeBase_completeBase") {
        CardList& src = getArr(fromName);
        CardList& dst = getArr(toName);
        if (!dst.empty()) {
            auto c = dst.back();
            rt::Element& spot = getMcFromArrStr(fromName);
            c->finalPosX = spot.x;
            c->finalPosY = spot.y;
            c->curPosArrName = fromName;
            src.push_back(c);
            dst.pop_back();
            bringToFront(c.get());
            slideTo(*c, spot.x, spot.y, 0.3, rt::ease::linear);
        }
    } else {
        rt::log::debug("undo: unknown move " + action);
    }
    movementHistory.pop_back();
}

void GameScreen::undoToOpenDeck(CardList& list) {
    if (list.empty()) return;
    auto c = list.back();
    CardList& waste = lists_[kWaste];
    c->curPosArrName = kWaste;
    waste.push_back(c);
    list.pop_back();
    rt::Element& spot = getMcFromArrStr(kWaste);
    std::size_t n = waste.size();
    c->finalPosX = spot.x;
    c->finalPosY = spot.y + (n > 3 ? 60.0 : (static_cast<double>(n) - 1) * 30.0);
    bringToFront(c.get());
    slideTo(*c, c->finalPosX, c->finalPosY, 0.3, rt::ease::linear);
    rt_.scheduler().cancel(layoutCall_);
    layoutCall_ = rt_.delayedCall(400, [this] { arrageOpenDeckCard(); });
}

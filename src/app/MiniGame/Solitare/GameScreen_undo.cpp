// Undo: each tap takes back the last entry of the move history, back to the deal. The rules
// model puts the table back; the screen slides the cards there.

#include "MiniGame/Solitare/GameScreen.hpp"

namespace {
using solitaire::Entry;
using solitaire::kStock;
using solitaire::kWaste;
}  // namespace

void GameScreen::undoMoves() {
    sounds_.card_sound("card");
    if (round_.table().history().empty()) return;
    // Once the last foundation is full the won game over is on its way; taking the move back
    // then would leave a won round on an unfinished table.
    if (gameOverPending_) return;
    addMoveCnt();  // first: the checks it makes see the table as it was
    Entry e = round_.table().history().back();
    round_.undo();
    movementHistory.pop_back();

    if (e.kind == Entry::Kind::Draw) {
        sync(kStock);
        sync(kWaste);
        rt::Element& spot = getMcFromArrStr("deckClosedArr");
        CardList& stock = lists_["deckClosedArr"];
        for (int i = 0; i < e.cardOpen && i < static_cast<int>(stock.size()); ++i) {
            auto c = stock[stock.size() - 1 - static_cast<std::size_t>(i)];
            c->cardState(false, true);
            c->finalPosX = spot.x;
            c->finalPosY = spot.y;
            bringToFront(c.get());
            slideTo(*c, spot.x, spot.y, 0.5, rt::ease::linear);
        }
        arrageOpenDeckCard();
    } else if (e.kind == Entry::Kind::Recycle) {
        sync(kStock);
        sync(kWaste);
        rt::Element& spot = getMcFromArrStr("deckOpenedArr");
        CardList& waste = lists_["deckOpenedArr"];
        for (std::size_t c = 0; c < waste.size(); ++c) {
            auto& card = waste[c];
            card->visible = true;
            card->cardState(true, true);
            bringToFront(card.get());
            card->finalPosX = spot.x;
            card->finalPosY = spot.y + static_cast<double>(c % static_cast<std::size_t>(noOfOpenCardShow)) * 30.0;
            slideTo(*card, card->finalPosX, card->finalPosY, 0.5, rt::ease::linear);
        }
        arrageOpenDeckCard();
    } else if (e.from == kWaste) {
        // The card goes back onto the waste, then into its place in the fan.
        sync(e.to);
        sync(kWaste);
        CardList& waste = lists_["deckOpenedArr"];
        auto c = waste.back();
        rt::Element& spot = getMcFromArrStr("deckOpenedArr");
        std::size_t n = waste.size();
        c->finalPosX = spot.x;
        c->finalPosY = spot.y + (n > 3 ? 60.0 : (static_cast<double>(n) - 1) * 30.0);
        bringToFront(c.get());
        slideTo(*c, c->finalPosX, c->finalPosY, 0.3, rt::ease::linear);
        rt_.scheduler().cancel(layoutCall_);
        layoutCall_ = rt_.delayedCall(400, [this] { arrageOpenDeckCard(); });
    } else {
        // A pile's exposed card turns back down first; the run returns lowest card first.
        syncFaces(e.from);
        sync(e.from);
        sync(e.to);
        const CardList& back = lists_[solitaire::list_name(e.from)];
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(e.count), back.size());
        for (std::size_t i = back.size() - n; i < back.size(); ++i) bringToFront(back[i].get());
        relayout(e.from, rt::ease::linear);
        relayout(e.to, rt::ease::linear);
    }
}

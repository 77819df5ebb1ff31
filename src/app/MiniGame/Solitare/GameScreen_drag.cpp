// Dragging, for players who turn it on (setting `solitaire_drag`): a face-up card, with every
// card lying on it, follows the pointer once it has moved a little; let go over a list that
// takes it, the move is made exactly as a tap makes its move (the same log entry, the same
// foundation report); let go anywhere else, the cards glide back. A press that never moves
// far enough stays a tap.

#include <cmath>

#include "MiniGame/Solitare/GameScreen.hpp"

namespace {
/// How far the pointer must travel, in stage units, before a press becomes a drag: a finger's
/// wobble during a tap stays a tap.
constexpr double kDragStart = 6;
/// A lifted card is drawn a little larger, as if held above the table.
constexpr double kLift = 1.05;
}  // namespace

std::vector<std::string> GameScreen::draggedCards() const {
    std::vector<std::string> out;
    if (drag_ && drag_->lifted)
        for (const auto& [c, offset] : drag_->run) out.push_back(c->type);
    return out;
}

void GameScreen::onCardPressed(rt::PointerEvent& e) {
    auto* card = dynamic_cast<CardBase*>(e.currentTarget);
    dropTookClick_ = false;
    if (!card || !card->isOpen() || drag_) return;
    drag_.emplace();
    drag_->card = std::static_pointer_cast<CardBase>(card->shared_from_this());
    drag_->from = listOf(*card);
    drag_->index = indexOf(*card);
    drag_->pressedAt = e.stage;
    rt_.stage().addEventListener(rt::pointer::MOVE, this, &GameScreen::onDragMove);
    rt_.stage().addEventListener(rt::pointer::UP, this, &GameScreen::onDragRelease);
}

bool GameScreen::dragStillValid() const {
    if (!drag_ || !inputEnabled() || over_ || gameOverPending_) return false;
    const CardBase& c = *drag_->card;
    return listOf(c) == drag_->from && indexOf(c) == drag_->index && c.isOpen();
}

void GameScreen::liftRun(rt::Point stagePoint) {
    const CardList& own = lists_[drag_->card->curPosArrName];
    const rt::Point at = globalToLocal(stagePoint);
    drag_->scale = drag_->card->scaleX;
    for (std::size_t i = drag_->index; i < own.size(); ++i) {
        const auto& c = own[i];
        rt_.tweens().killTweensOf(c.get());
        c->tint = {};
        bringToFront(c.get());
        c->scaleX = c->scaleY = drag_->scale * kLift;
        drag_->run.emplace_back(c, rt::Point{c->x - at.x, c->y - at.y});
    }
    drag_->lifted = true;
}

void GameScreen::onDragMove(rt::PointerEvent& e) {
    if (!drag_) return;
    if (!dragStillValid()) {
        endDrag(false);  // the round moved on under the finger (time up, a panel)
        return;
    }
    if (!drag_->lifted) {
        if (std::hypot(e.stage.x - drag_->pressedAt.x, e.stage.y - drag_->pressedAt.y) < kDragStart) return;
        liftRun(drag_->pressedAt);
    }
    const rt::Point at = globalToLocal(e.stage);
    for (auto& [c, offset] : drag_->run) {
        c->x = at.x + offset.x;
        c->y = at.y + offset.y;
    }
}

void GameScreen::onDragRelease(rt::PointerEvent&) {
    endDrag(true);
}

int GameScreen::dropTarget() const {
    const rt::Rect held = drag_->card->getBounds(this);
    int best = -1;
    double most = 0;
    auto consider = [&](int id) {
        if (id == drag_->from || !round_.table().canMove(drag_->from, drag_->index, id)) return;
        auto list = lists_.find(solitaire::list_name(id));
        auto spot = spots_.find(solitaire::list_name(id));
        const rt::Element* target = list != lists_.end() && !list->second.empty() ? list->second.back().get()
                                    : spot != spots_.end()                         ? spot->second
                                                                                   : nullptr;
        if (!target) return;
        rt::Rect overlap = target->getBounds(this).intersected(held);
        if (overlap.w * overlap.h > most) {
            most = overlap.w * overlap.h;
            best = id;
        }
    };
    for (int p = 1; p <= 7; ++p) consider(solitaire::pile(p));
    for (int f = 1; f <= 4; ++f) consider(solitaire::foundation(f));
    return best;
}

void GameScreen::endDrag(bool drop) {
    rt_.stage().removeEventListener(rt::pointer::MOVE, this, &GameScreen::onDragMove);
    rt_.stage().removeEventListener(rt::pointer::UP, this, &GameScreen::onDragRelease);
    if (!drag_) return;
    if (!drag_->lifted) {
        drag_.reset();
        return;  // a tap: its release and click make its move
    }
    dropTookClick_ = true;
    const int to = drop && dragStillValid() ? dropTarget() : -1;
    Drag d = std::move(*drag_);
    drag_.reset();
    for (auto& [c, offset] : d.run) c->scaleX = c->scaleY = d.scale;
    if (to >= 0 && moveRun(*d.card, to, true, true)) {
        sounds_.card_sound("card");
        return;
    }
    for (auto& [c, offset] : d.run) slideTo(*c, c->finalPosX, c->finalPosY, 0.3, rt::ease::quartOut);
}

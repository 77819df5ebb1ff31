#include "MiniGame/Solitare/CardBase.hpp"

#include <cstdio>

#include "runtime/runtime.hpp"

namespace {
constexpr double kScale = 0.9;
constexpr double kTurnSeconds = 0.1;
}  // namespace

CardBase::CardBase(const std::string& t, const rt::ArtLibrary& art) : rt::Element(t), type(t), art_(art) {
    std::sscanf(t.c_str(), "card_%d_%d", &cardSet, &cardNumber);
    scaleX = scaleY = kScale;
    mouseChildren = false;
    mouseEnabled = false;  // a face-down card lets taps through to what lies beneath
    back_ = art.build("card0");
    front_ = art.build(known() ? t : std::string("card0"));
    if (!back_) back_ = rt::make<rt::Element>("card0");
    if (!front_) front_ = rt::make<rt::Element>(t);
    front_->visible = false;
    addChild(front_);
    addChild(back_);
}

void CardBase::becomes(const std::string& t) {
    int suit = 0, rank = 0;
    if (std::sscanf(t.c_str(), "card_%d_%d", &suit, &rank) != 2 || rank == 0) return;
    name = type = t;
    cardSet = suit;
    cardNumber = rank;
    rt::Element::Ptr front = art_.build(t);
    if (!front) front = rt::make<rt::Element>(t);
    // The new front takes the old one's place and look (a turn may be under way).
    front->visible = front_->visible;
    front->scaleX = front_->scaleX;
    front->alpha = front_->alpha;
    if (rt::Runtime* rt = runtime()) rt->tweens().killTweensOf(front_.get());
    removeChild(front_.get());
    addChildAt(front, 0);
    front_ = front;
    if (turning_ || front_->scaleX != 1 || front_->alpha != 1) {
        front_->scaleX = front_->alpha = 1;  // a turn cut short ends here, face shown
        turning_ = false;
        mouseEnabled = isOpen() && inputAllowed_;
    }
}

void CardBase::setStarCard(bool on) {
    if (on && !star_) {
        auto s = art_.build("starImg");
        if (!s) s = rt::make<rt::Element>("starImg");
        s->scaleX = s->scaleY = 0.5;
        s->x = -24;
        s->y = -34;
        s->mouseEnabled = false;
        star_ = back_->addChild(s);
    }
    if (star_) star_->visible = on;
}

void CardBase::cardState(bool faceUp, bool animate) {
    view_ = faceUp ? "front" : "back";
    rt::Element& show = faceUp ? *front_ : *back_;
    rt::Element& hide = faceUp ? *back_ : *front_;
    rt::Runtime* rt = runtime();
    if (!faceUp) mouseEnabled = false;
    if (!animate || !rt) {
        rt::Tweens* tw = rt ? &rt->tweens() : nullptr;
        if (tw) {
            tw->killTweensOf(&show);
            tw->killTweensOf(&hide);
        }
        hide.visible = false;
        show.visible = true;
        show.scaleX = 1;
        show.alpha = 1;
        hide.scaleX = 1;
        hide.alpha = 1;
        turning_ = false;
        mouseEnabled = faceUp && inputAllowed_;
        return;
    }
    if (show.visible && !hide.visible && !rt->tweens().isTweening(&show)) {
        mouseEnabled = faceUp && inputAllowed_;  // already showing that face
        return;
    }
    // Edge-on is a zero horizontal scale: the face shown now narrows, the other widens.
    auto self = std::static_pointer_cast<CardBase>(shared_from_this());
    rt->tweens().killTweensOf(&show);
    rt->tweens().killTweensOf(&hide);
    rt::TweenTo narrow;
    narrow.scaleX = 0;
    rt::TweenOptions first;
    first.seconds = kTurnSeconds;
    first.onComplete = [self, faceUp, rt] {
        rt::Element& s = faceUp ? *self->front_ : *self->back_;
        rt::Element& h = faceUp ? *self->back_ : *self->front_;
        h.visible = false;
        h.scaleX = 1;
        s.visible = true;
        s.scaleX = 0;
        s.alpha = 0;
        rt::TweenTo widen;
        widen.scaleX = 1;
        widen.alpha = 1;
        rt::TweenOptions second;
        second.seconds = kTurnSeconds;
        second.onComplete = [self] {
            self->turning_ = false;
            self->mouseEnabled = self->isOpen() && self->inputAllowed_;
        };
        rt->tweens().to(s.shared_from_this(), widen, second);
    };
    turning_ = true;
    rt->tweens().to(hide.shared_from_this(), narrow, first);
}

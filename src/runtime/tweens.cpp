#include "runtime/tweens.hpp"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {
double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

bool none_left(const TweenTo& t) {
    return !t.x && !t.y && !t.alpha && !t.rotation && !t.scaleX && !t.scaleY && !t.tint;
}
}  // namespace

std::uint64_t Tweens::to(const Element::Ptr& target, TweenTo to, TweenOptions options) {
    auto t = std::make_shared<Tween>();
    t->id = ++next_id_;
    t->target = target;
    t->to = to;
    t->opt = std::move(options);
    t->start_us = scheduler_.nowUs();
    tweens_.push_back(t);
    if (t->opt.delay <= 0) {
        begin(*t);
        if (t->opt.seconds <= 0) complete(t);
    }
    return t->id;
}

std::uint64_t Tweens::slide(Element& target, double x, double y, double seconds, Ease e, std::function<void()> done) {
    TweenTo to;
    to.x = x;
    to.y = y;
    TweenOptions o;
    o.seconds = seconds;
    o.ease = e;
    o.onComplete = std::move(done);
    return this->to(target.shared_from_this(), to, std::move(o));
}

void Tweens::begin(Tween& t) {
    t.started = true;
    Element& e = *t.target;
    t.from.x = e.x;
    t.from.y = e.y;
    t.from.alpha = e.alpha;
    t.from.rotation = e.rotation;
    t.from.scaleX = e.scaleX;
    t.from.scaleY = e.scaleY;
    t.from.tint = e.tint;
    t.leftX = e.x;
    t.leftY = e.y;
    for (auto& other : tweens_) {
        if (other.get() == &t || other->dead || !other->started || other->target != t.target) continue;
        TweenTo& o = other->to;
        if (t.to.x) o.x.reset();
        if (t.to.y) o.y.reset();
        if (t.to.alpha) o.alpha.reset();
        if (t.to.rotation) o.rotation.reset();
        if (t.to.scaleX) o.scaleX.reset();
        if (t.to.scaleY) o.scaleY.reset();
        if (t.to.tint) o.tint.reset();
        if (none_left(o)) other->dead = true;
    }
}

void Tweens::apply(Tween& t, double ratio) {
    Element& e = *t.target;
    double k = t.opt.ease(ratio);
    auto place = [&](double from, double to) {
        double v = ratio >= 1 ? to : lerp(from, to, k);
        return t.opt.wholeUnits ? std::round(v) : v;
    };
    if (t.to.x) e.x = place(*t.from.x, *t.to.x);
    if (t.to.y) e.y = place(*t.from.y, *t.to.y);
    if (t.to.alpha) e.alpha = ratio >= 1 ? *t.to.alpha : lerp(*t.from.alpha, *t.to.alpha, k);
    if (t.to.rotation) e.rotation = ratio >= 1 ? *t.to.rotation : lerp(*t.from.rotation, *t.to.rotation, k);
    if (t.to.scaleX) e.scaleX = ratio >= 1 ? *t.to.scaleX : lerp(*t.from.scaleX, *t.to.scaleX, k);
    if (t.to.scaleY) e.scaleY = ratio >= 1 ? *t.to.scaleY : lerp(*t.from.scaleY, *t.to.scaleY, k);
    t.leftX = e.x;
    t.leftY = e.y;
    if (t.to.tint) {
        const Tint& a = *t.from.tint;
        const Tint& b = *t.to.tint;
        if (ratio >= 1) {
            e.tint = b;
        } else {
            // Fading in from no tint keeps the target colour and grows the amount.
            Color from_c = a.amount > 0 ? a.color : b.color;
            e.tint.color = from_c.mixed(b.color, std::clamp(k, 0.0, 1.0));
            e.tint.amount = lerp(a.amount, b.amount, k);
        }
    }
}

bool Tweens::placedElsewhere(const Tween& t) const {
    const Element& e = *t.target;
    return t.started && ((t.to.x && e.x != t.leftX) || (t.to.y && e.y != t.leftY));
}

void Tweens::complete(const std::shared_ptr<Tween>& t) {
    bool backwards = t->opt.yoyo && t->opt.repeat > 0 && (t->opt.repeat % 2 == 1);
    if (backwards) {
        // A back-and-forth tween with an even number of legs ends where it began.
        TweenTo end = t->from;
        TweenTo keep = t->to;
        t->to.x = keep.x ? end.x : std::nullopt;
        t->to.y = keep.y ? end.y : std::nullopt;
        t->to.alpha = keep.alpha ? end.alpha : std::nullopt;
        t->to.rotation = keep.rotation ? end.rotation : std::nullopt;
        t->to.scaleX = keep.scaleX ? end.scaleX : std::nullopt;
        t->to.scaleY = keep.scaleY ? end.scaleY : std::nullopt;
        t->to.tint = keep.tint ? end.tint : std::nullopt;
    }
    apply(*t, 1);
    t->dead = true;
    std::erase(tweens_, t);
    if (t->opt.onComplete) t->opt.onComplete();
}

void Tweens::update() {
    auto snapshot = tweens_;
    std::int64_t now = scheduler_.nowUs();
    for (auto& t : snapshot) {
        if (t->dead || placedElsewhere(*t)) {
            t->dead = true;
            std::erase(tweens_, t);
            continue;
        }
        double elapsed = (now - t->start_us) / 1e6 - t->opt.delay;
        if (elapsed < 0) continue;
        if (!t->started) begin(*t);
        double dur = t->opt.seconds;
        if (dur <= 0) {
            complete(t);
            continue;
        }
        double legs = elapsed / dur;
        long leg = static_cast<long>(std::floor(legs));
        if (t->opt.repeat >= 0 && leg > t->opt.repeat) {
            complete(t);
            continue;
        }
        double ratio = legs - leg;
        if (t->opt.yoyo && (leg % 2 == 1)) ratio = 1 - ratio;
        apply(*t, ratio);
    }
}

void Tweens::killTweensOf(const Element* target) {
    for (auto& t : tweens_)
        if (t->target.get() == target) t->dead = true;
    std::erase_if(tweens_, [](const auto& t) { return t->dead; });
}

void Tweens::finishTweensOf(const Element* target) {
    auto snapshot = tweens_;
    for (auto& t : snapshot) {
        if (t->dead || t->target.get() != target) continue;
        if (!t->started) begin(*t);
        if (t->opt.repeat < 0) t->opt.repeat = 0;
        complete(t);
    }
}

void Tweens::kill(std::uint64_t id) {
    for (auto& t : tweens_)
        if (t->id == id) t->dead = true;
    std::erase_if(tweens_, [](const auto& t) { return t->dead; });
}

bool Tweens::isTweening(const Element* target) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const auto& t) { return !t->dead && t->target.get() == target; });
}

}  // namespace rt

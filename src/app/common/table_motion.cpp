#include "common/table_motion.hpp"

#include <cmath>

#include "common/card_art.hpp"
#include "runtime/runtime.hpp"
#include "runtime/shape.hpp"
#include "runtime/tweens.hpp"

namespace table_motion {

namespace {
const char* kGlowName = "win_glow";
const rt::Color kGold{255, 214, 90, 255};

rt::Tweens* tweens_of(rt::Element& e) {
    rt::Runtime* rt = e.runtime();
    return rt ? &rt->tweens() : nullptr;
}

/// Removes `e` from its parent at the end of a tween.
std::function<void()> removal(const rt::Element::Ptr& e) {
    std::weak_ptr<rt::Element> weak = e;
    return [weak] {
        if (auto el = weak.lock()) el->removeFromParent();
    };
}
}  // namespace

void fly_in(rt::Element& card, rt::Point from, double delay) {
    rt::Tweens* tw = tweens_of(card);
    if (!tw || !card.parent()) return;
    const double x = card.x, y = card.y, sx = card.scaleX, sy = card.scaleY;
    const rt::Point start = card.parent()->globalToLocal(from);
    auto self = card.shared_from_this();
    card.x = start.x;
    card.y = start.y;
    card.scaleX = sx * 0.7;
    card.scaleY = sy * 0.7;
    card.rotation = -12;
    card.alpha = 0;
    tw->to(self, {.alpha = 1}, {.seconds = 0.06, .delay = delay});
    tw->to(self, {.x = x, .y = y, .rotation = 0, .scaleX = sx, .scaleY = sy},
           {.seconds = kFlightSeconds, .ease = rt::ease::quartOut, .delay = delay});
}

void turn_over(rt::Element& face, rt::Element::Ptr back, double delay) {
    rt::Tweens* tw = tweens_of(face);
    if (!tw || !face.parent() || !back) return;
    const double sx = face.scaleX;
    back->x = face.x;
    back->y = face.y;
    back->scaleX = sx;
    back->scaleY = face.scaleY;
    face.parent()->addChildAt(back, face.parent()->childIndex(&face) + 1);
    face.scaleX = 0;
    auto self = face.shared_from_this();
    std::weak_ptr<rt::Element> weak_face = self;
    auto* t = tw;
    tw->to(back, {.scaleX = 0}, {.seconds = kTurnSeconds, .ease = rt::ease::quartIn, .delay = delay,
                                 .onComplete = [weak_face, back, sx, t] {
                                     back->removeFromParent();
                                     if (auto f = weak_face.lock())
                                         t->to(f, {.scaleX = sx}, {.seconds = kTurnSeconds, .ease = rt::ease::quartOut});
                                 }});
}

rt::Element* glow(rt::Element& target, double pad) {
    rt::Element* parent = target.parent();
    if (!parent) return nullptr;
    rt::Rect b = target.getBounds(parent);
    if (b.empty()) return nullptr;
    auto frame = rt::make<rt::Shape>(kGlowName);
    frame->mouseEnabled = false;
    // Placed at the target's corner, so where it stands tells which element glows.
    frame->x = b.x;
    frame->y = b.y;
    // Three rings, widest and faintest outside: a soft edge without blur.
    for (int i = 2; i >= 0; --i) {
        rt::ShapePart ring;
        const double grow = pad + 2.5 * i;
        ring.box = {-grow, -grow, b.w + 2 * grow, b.h + 2 * grow};
        ring.radius = 8 + 2.5 * i;
        ring.fill = {0, 0, 0, 0};
        ring.stroke = kGold;
        ring.stroke.a = static_cast<std::uint8_t>(i == 0 ? 255 : i == 1 ? 120 : 50);
        ring.strokeWidth = 2.5;
        frame->parts.push_back(ring);
    }
    rt::Element* added = parent->addChildAt(frame, parent->childIndex(&target));
    if (rt::Tweens* tw = tweens_of(*added))
        tw->to(frame, {.alpha = 0.45}, {.seconds = 0.5, .ease = rt::ease::quartInOut, .repeat = -1, .yoyo = true});
    return added;
}

void clear_glows(rt::Element& parent) {
    while (rt::Element* g = parent.getChildByName(kGlowName)) {
        if (rt::Tweens* tw = tweens_of(*g)) tw->killTweensOf(g);
        parent.removeChild(g);
    }
}

void burst(rt::Element& layer, rt::Point at) {
    rt::Tweens* tw = tweens_of(layer);
    rt::Runtime* rt = layer.runtime();
    if (!tw || !rt) return;
    const rt::Point local = layer.globalToLocal(at);
    const int n = 14;
    for (int i = 0; i < n; ++i) {
        rt::Element::Ptr star = rt->art().build("starImg");
        if (!star) return;
        star->mouseEnabled = false;
        star->x = local.x;
        star->y = local.y;
        star->scaleX = star->scaleY = 0.3;
        layer.addChild(star);
        const double a = 2 * M_PI * (i + 0.5 * (i % 2)) / n, reach = i % 2 ? 150 : 105;
        const double s = kBurstSeconds * (i % 3 == 0 ? 1 : 0.85);
        tw->to(star, {.x = local.x + reach * std::cos(a), .y = local.y + reach * std::sin(a) * 0.8, .rotation = 160,
                      .scaleX = 0.8, .scaleY = 0.8},
               {.seconds = s, .ease = rt::ease::quartOut});
        tw->to(star, {.alpha = 0}, {.seconds = s * 0.5, .ease = rt::ease::quartIn, .delay = s * 0.5,
                                    .onComplete = removal(star)});
    }
}

void cascade(rt::Element& layer, const std::vector<rt::Element*>& cards, const rt::Element* below) {
    rt::Tweens* tw = tweens_of(layer);
    rt::Runtime* rt = layer.runtime();
    if (!tw || !rt) return;
    const double floor = layer.globalToLocal({0, 480}).y;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        rt::Element* card = cards[i];
        if (!card || !card->parent()) continue;
        rt::Element::Ptr copy = rt->art().build(card->name);
        if (!copy) continue;
        copy->name = "cascade_" + card->name;  // the real card keeps its name to itself
        copy->mouseEnabled = false;
        const rt::Point at = layer.globalToLocal(card->localToGlobal({0, 0}));
        copy->x = at.x;
        copy->y = at.y;
        copy->scaleX = card->scaleX;
        copy->scaleY = card->scaleY;
        copy->alpha = 0;  // shown when its turn comes
        std::size_t index = below && below->parent() == &layer ? layer.childIndex(below) : layer.numChildren();
        layer.addChildAt(copy, index);
        const double delay = kCascadeStagger * static_cast<double>(i);
        // Eight lanes, so that the deck spreads over the table rather than piling up.
        const double drift = 110 + 30 * static_cast<double>((i * 3) % 8);
        const double rest = floor - 44 * copy->scaleY;
        // The card leaves its place as its copy sets off: the foundations empty one by one.
        std::weak_ptr<rt::Element> real = card->shared_from_this();
        tw->to(copy, {.alpha = 1}, {.seconds = 0.01, .delay = delay, .onComplete = [real] {
                                        if (auto c = real.lock()) c->visible = false;
                                    }});
        // Whole units, and no fading (a fading card is drawn part by part): a whole deck in
        // motion draws from the cards' kept pictures.
        tw->to(copy, {.x = at.x - drift}, {.seconds = kCascadeFall, .delay = delay, .wholeUnits = true});
        tw->to(copy, {.y = rest}, {.seconds = kCascadeFall, .ease = rt::ease::bounceOut, .delay = delay,
                                   .wholeUnits = true});
        // Then it slips out under the table's edge.
        tw->to(copy, {.y = floor + 50 * copy->scaleY},
               {.seconds = kCascadeSlip, .ease = rt::ease::quartIn, .delay = delay + kCascadeFall,
                .onComplete = removal(copy), .wholeUnits = true});
    }
}

namespace {
/// When the next flight may start and when the last one ends, kept on the table.
struct DealClock {
    std::int64_t next_us = 0;
    std::int64_t settled_us = 0;
};

DealClock& deal_clock(rt::Element& owner) {
    auto clock = std::static_pointer_cast<DealClock>(owner.held("deal_clock"));
    if (!clock) {
        clock = std::make_shared<DealClock>();
        owner.hold("deal_clock", clock);
    }
    return *clock;
}
}  // namespace

double next_deal_delay(rt::Element& owner, double stagger) {
    rt::Runtime* rt = owner.runtime();
    if (!rt) return 0;
    DealClock& clock = deal_clock(owner);
    const std::int64_t now = rt->scheduler().nowUs();
    const std::int64_t start = std::max(now, clock.next_us);
    clock.next_us = start + static_cast<std::int64_t>(stagger * 1e6);
    // A flight outlasts a turn's two halves, so it bounds either.
    clock.settled_us = std::max(clock.settled_us, start + static_cast<std::int64_t>(kFlightSeconds * 1e6));
    return (start - now) / 1e6;
}

double deal_settles_in(rt::Element& owner) {
    rt::Runtime* rt = owner.runtime();
    if (!rt) return 0;
    return std::max<std::int64_t>(0, deal_clock(owner).settled_us - rt->scheduler().nowUs()) / 1e6;
}

}  // namespace table_motion

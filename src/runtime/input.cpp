#include "runtime/input.hpp"

#include <algorithm>

#include "runtime/list_control.hpp"
#include "runtime/runtime.hpp"
#include "runtime/stage.hpp"
#include "runtime/text_field.hpp"

namespace rt {

void Input::touched() {
    if (Runtime* r = stage_.runtime()) r->noteActivity();
}

void Input::hover(Point p, Element* under) {
    position_ = p;
    auto was = hovered_.lock();
    hovered_ = under ? under->weak_from_this() : std::weak_ptr<Element>();
    if (!was || was.get() == under) return;
    std::vector<Element*> now;
    for (Element* e = under; e; e = e->parent()) now.push_back(e);
    std::vector<std::shared_ptr<Element>> left;
    for (Element* e = was.get(); e; e = e->parent())
        if (std::find(now.begin(), now.end(), e) == now.end()) left.push_back(e->shared_from_this());
    for (auto& e : left) {
        PointerEvent out(pointer::ROLL_OUT, p);
        out.target = out.currentTarget = e.get();
        e->dispatchEvent(out);
    }
}

void Input::pointerDown(Point p) {
    touched();
    Element* target = stage_.hitTarget(p);
    hover(p, target);
    pressed_ = target ? target->weak_from_this() : std::weak_ptr<Element>();
    auto* field = dynamic_cast<TextField*>(target);
    setFocus(field && field->editable ? field : nullptr);
    if (!target) return;
    PointerEvent e(pointer::DOWN, p);
    target->dispatchBubbling(e);
}

void Input::pointerMove(Point p) {
    touched();
    if (auto d = drag_.lock(); d && d->parent()) {
        Point local = d->parent()->globalToLocal(p);
        d->x = std::clamp(local.x - dragOffset_.x, dragBounds_.x, dragBounds_.x + dragBounds_.w);
        d->y = std::clamp(local.y - dragOffset_.y, dragBounds_.y, dragBounds_.y + dragBounds_.h);
    }
    Element* target = stage_.hitTarget(p);
    hover(p, target);
    PointerEvent move(pointer::MOVE, p);
    (target ? *target : static_cast<Element&>(stage_)).dispatchBubbling(move);
}

void Input::pointerUp(Point p) {
    touched();
    pointerMove(p);
    auto pressed = pressed_.lock();
    pressed_.reset();
    Element* target = stage_.hitTarget(p);
    // A release over nothing still reaches the stage: a drag must end wherever it is let go.
    PointerEvent up(pointer::UP, p);
    (target ? *target : static_cast<Element&>(stage_)).dispatchBubbling(up);
    if (!pressed) return;
    if (target == pressed.get()) {
        if (auto* list = dynamic_cast<ListControl*>(target)) list->tapAt(list->globalToLocal(p));
        PointerEvent click(pointer::CLICK, p);
        target->dispatchBubbling(click);
    } else {
        PointerEvent outside(pointer::RELEASE_OUTSIDE, p);
        pressed->dispatchBubbling(outside);
    }
}

std::shared_ptr<Element> Input::tap(Point p) {
    Element* target = stage_.hitTarget(p);
    auto keep = target ? target->shared_from_this() : nullptr;
    pointerDown(p);
    pointerUp(p);
    return keep;
}

void Input::setFocus(TextField* field) {
    touched();
    if (TextField* old = focus()) old->focused = false;
    focus_ = field ? field->weak_from_this() : std::weak_ptr<Element>();
    focusRaw_ = field;
    if (field) field->focused = true;
}

namespace {
/// Input fields the player can see, in display order.
void collect_fields(Element& e, const Rect& screen, std::vector<TextField*>& out) {
    if (!e.visible) return;
    if (auto* f = dynamic_cast<TextField*>(&e); f && f->editable && f->getBounds().intersects(screen)) out.push_back(f);
    for (const auto& c : e.children()) collect_fields(*c, screen, out);
}
}  // namespace

void Input::focusNext() {
    touched();
    std::vector<TextField*> fields;
    collect_fields(stage_, {0, 0, stage_.width(), stage_.height()}, fields);
    if (fields.empty()) return;
    auto at = std::find(fields.begin(), fields.end(), focus());
    setFocus(at == fields.end() || at + 1 == fields.end() ? fields.front() : *(at + 1));
}

void Input::submit() {
    touched();
    if (TextField* f = focus()) {
        Event e(TEXT_SUBMIT);
        f->dispatchBubbling(e);
    }
}

void Input::typeText(const std::string& s) {
    touched();
    if (auto* f = focus()) f->typeText(s);
}

void Input::backspace() {
    touched();
    if (auto* f = focus()) f->backspace();
}

void Input::startDrag(Element& e, Rect bounds) {
    touched();
    drag_ = e.weak_from_this();
    dragBounds_ = bounds;
    Point local = e.parent() ? e.parent()->globalToLocal(position_) : position_;
    dragOffset_ = {local.x - e.x, local.y - e.y};
}

void Input::stopDrag() {
    touched();
    drag_.reset();
}

}  // namespace rt

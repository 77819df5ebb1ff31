#include "runtime/input.hpp"

#include <algorithm>

#include "runtime/list_control.hpp"
#include "runtime/stage.hpp"
#include "runtime/text_field.hpp"

namespace rt {

void Input::pointerDown(Point p) {
    lastDown_ = p;
    Element* target = stage_.hitTarget(p);
    pressed_ = target ? target->weak_from_this() : std::weak_ptr<Element>();
    auto* field = dynamic_cast<TextField*>(target);
    setFocus(field && field->editable ? field : nullptr);
    if (!target) return;
    PointerEvent e(pointer::DOWN, p);
    target->dispatchBubbling(e);
}

void Input::pointerMove(Point p) {
    auto d = drag_.lock();
    if (!d || !d->parent()) return;
    Point local = d->parent()->globalToLocal(p);
    d->x = std::clamp(local.x - dragOffset_.x, dragBounds_.x, dragBounds_.x + dragBounds_.w);
    d->y = std::clamp(local.y - dragOffset_.y, dragBounds_.y, dragBounds_.y + dragBounds_.h);
}

void Input::pointerUp(Point p) {
    pointerMove(p);
    auto pressed = pressed_.lock();
    pressed_.reset();
    Element* target = stage_.hitTarget(p);
    if (target) {
        PointerEvent up(pointer::UP, p);
        target->dispatchBubbling(up);
    }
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
    focus_ = field ? field->weak_from_this() : std::weak_ptr<Element>();
    focusRaw_ = field;
}

void Input::typeText(const std::string& s) {
    if (auto* f = focus()) f->typeText(s);
}

void Input::backspace() {
    if (auto* f = focus()) f->backspace();
}

void Input::startDrag(Element& e, Rect bounds) {
    drag_ = e.weak_from_this();
    dragBounds_ = bounds;
    // Held where the finger took it, not by its corner.
    Point local = e.parent() ? e.parent()->globalToLocal(lastDown_) : lastDown_;
    dragOffset_ = {local.x - e.x, local.y - e.y};
}

void Input::stopDrag() {
    drag_.reset();
}

}  // namespace rt

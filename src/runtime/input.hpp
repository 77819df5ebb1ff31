#pragma once
// Pointer, keyboard focus and drag routing from the backend to the display tree.

#include <optional>

#include "runtime/element.hpp"

namespace rt {

class Stage;
class TextField;

struct PointerEvent : Event {
    PointerEvent(std::string type, Point stage_point) : Event(std::move(type)), stage(stage_point) {}
    Point stage;
};

class Input {
public:
    explicit Input(Stage& stage) : stage_(stage) {}

    void pointerDown(Point p);
    void pointerMove(Point p);
    void pointerUp(Point p);
    /// Press and release at `p`; gives the element the tap went to (null: nothing took it).
    /// The tap may have taken it off the screen; the pointer keeps it alive for the caller.
    std::shared_ptr<Element> tap(Point p);

    /// The input field that takes typed text, if any.
    TextField* focus() const { return focus_.lock().get() ? focusRaw_ : nullptr; }
    void setFocus(TextField* field);
    void typeText(const std::string& s);
    void backspace();

    /// Moves `e` with the pointer, kept inside `bounds` (in its parent's units).
    void startDrag(Element& e, Rect bounds);
    void stopDrag();
    Element* dragging() const { return drag_.lock().get(); }

private:
    Stage& stage_;
    std::weak_ptr<Element> pressed_;
    std::weak_ptr<Element> focus_;
    TextField* focusRaw_ = nullptr;
    std::weak_ptr<Element> drag_;
    Rect dragBounds_;
    Point dragOffset_;
    Point lastDown_;  // where the pointer went down last: a drag keeps that grip
};

}  // namespace rt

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
    /// Focus to the next input field on the screen (in display order, after the last; none
    /// focused: the first).
    void focusNext();
    /// Fires TEXT_SUBMIT from the focused field (Enter).
    void submit();
    void typeText(const std::string& s);
    void backspace();

    /// Moves `e` with the pointer, kept inside `bounds` (in its parent's units). The point of
    /// `e` under the pointer stays under it, as under a finger.
    void startDrag(Element& e, Rect bounds);
    void stopDrag();
    Element* dragging() const { return drag_.lock().get(); }

    /// Where the pointer was last seen, in stage units.
    Point position() const { return position_; }

private:
    /// Tells the runtime that input came (what it sets off may change the stage).
    void touched();
    /// The pointer is now at `p`: elements it left hear ROLL_OUT.
    void hover(Point p, Element* under);

    Stage& stage_;
    Point position_;
    std::weak_ptr<Element> hovered_;
    std::weak_ptr<Element> pressed_;
    std::weak_ptr<Element> focus_;
    TextField* focusRaw_ = nullptr;
    std::weak_ptr<Element> drag_;
    Rect dragBounds_;
    Point dragOffset_;
};

}  // namespace rt

#pragma once
// The display tree: named elements with a transform, stacking order and input switches.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/event.hpp"
#include "runtime/geometry.hpp"
#include "runtime/painter.hpp"

namespace rt {

class Runtime;
class Stage;

/// Pointer events, delivered to the tapped element and then to each of its ancestors.
namespace pointer {
inline const std::string DOWN = "mouseDown";
inline const std::string UP = "mouseUp";
inline const std::string CLICK = "click";
inline const std::string RELEASE_OUTSIDE = "releaseOutside";
/// The pointer moved: delivered to the element under it (or the stage) and its ancestors.
inline const std::string MOVE = "mouseMove";
/// The pointer left the element and everything inside it; delivered to that element only.
inline const std::string ROLL_OUT = "rollOut";
}  // namespace pointer

/// How an element stands towards what lies beneath it while it is shown on the stage.
enum class Modal {
    None,    ///< taps it does not take reach what lies beneath
    Covers,  ///< takes every tap: nothing beneath it ever reacts (a game table over the lobby)
    Dims     ///< the same, and a dimming layer is drawn under it over the whole stage (a panel)
};

/// One node of the display tree. Every element can hold children; subclasses add content.
class Element : public EventDispatcher, public std::enable_shared_from_this<Element> {
public:
    using Ptr = std::shared_ptr<Element>;

    explicit Element(std::string name = {});
    ~Element() override;

    std::string name;
    double x = 0, y = 0;
    double scaleX = 1, scaleY = 1;
    /// Degrees, clockwise.
    double rotation = 0;
    double alpha = 1;
    bool visible = true;
    Tint tint;
    /// Whether the element itself takes pointer input; when false, taps fall through it.
    bool mouseEnabled = true;
    /// Whether the children take pointer input; when false, taps on them go to this element.
    bool mouseChildren = true;
    /// While shown with any part of it on the stage, a modal element ends the search for a
    /// tap's target: what is drawn above it or inside it may take the tap, nothing beneath it.
    Modal modal = Modal::None;
    /// Drawing is limited to this element's bounds when set.
    Element* mask = nullptr;
    /// Masks this element with `m` (null: none). A mask that is not a child of the element
    /// it masks is neither drawn nor tapped while it serves as one.
    void setMask(Element* m);

    Element* parent() const { return parent_; }
    const std::vector<Ptr>& children() const { return children_; }
    std::size_t numChildren() const { return children_.size(); }

    /// Adds on top of the stacking order (removing it from a previous parent first).
    Element* addChild(Ptr child);
    Element* addChildAt(Ptr child, std::size_t index);
    /// Removes `child`; gives it back, or null when it was not a child.
    Ptr removeChild(Element* child);
    /// Removes this element from its parent, if any.
    void removeFromParent();
    /// Moves a child to the top of the stacking order (of its layer).
    void bringToFront(Element* child);
    std::size_t childIndex(const Element* child) const;
    void setChildIndex(Element* child, std::size_t index);

    /// Siblings of a higher layer always lie above those of a lower one, whatever is added or
    /// brought to the front later (overlays that must stay on top). 0 unless set.
    int stackLayer() const { return stackLayer_; }
    /// Sets the layer and moves the element to the top of it among its siblings.
    void setStackLayer(int layer);

    /// Direct child by name (the topmost when several share it).
    Element* getChildByName(const std::string& n) const;
    /// Descendant by name, breadth-first, topmost first at each depth.
    Element* findDescendant(const std::string& n) const;
    /// Dotted chain of names: each looked up among the descendants of the one before.
    Element* findPath(const std::string& dotted) const;
    /// Names from the root down to this element, joined with dots.
    std::string pathName() const;

    template <class T>
    T* childAs(const std::string& n) const {
        return dynamic_cast<T*>(findDescendant(n));
    }

    Matrix localMatrix() const { return Matrix::compose(x, y, scaleX, scaleY, rotation); }
    /// Local to stage coordinates.
    Matrix globalMatrix() const;
    Point localToGlobal(Point p) const { return globalMatrix().apply(p); }
    Point globalToLocal(Point p) const { return globalMatrix().inverted().apply(p); }

    /// Bounds of this element's own drawing, in local coordinates.
    virtual Rect contentBounds() const { return {}; }
    /// Bounds of content and visible children in the space of `space` (null = stage).
    Rect getBounds(const Element* space = nullptr) const;
    /// Whether the stage bounds of this element and `other` overlap.
    bool hitTestObject(const Element& other) const;

    /// The element a tap at stage point `p` goes to, honouring visibility, input switches and
    /// modal elements (a tap that a modal element swallows goes to nothing).
    Element* hitTarget(Point p);
    /// Whether this modal element holds the stage now: it and its ancestors are visible and
    /// some of it lies on the stage (a panel slid out of view no longer does).
    bool modalActive() const;

    /// Visible here and in every ancestor.
    bool isShown() const;
    Stage* stage() const;
    /// The runtime that shows this element, or null when it is not on a stage.
    Runtime* runtime() const;

    /// Delivers `e` to this element, then to each ancestor (a snapshot of the path).
    void dispatchBubbling(Event& e);

    /// Keeps an object alive as long as this element holds it under `key` (replacing any other).
    void hold(const std::string& key, std::shared_ptr<void> object);
    std::shared_ptr<void> held(const std::string& key) const;

    /// Draws content then children (called by the renderer).
    void paintTree(Painter& painter, const Matrix& parent_matrix, double parent_alpha, const Tint& parent_tint) const;

protected:
    virtual void paint(Painter&, const Matrix&, double /*alpha*/, const Tint&) const {}
    /// Whether a local point lies on this element's own content.
    virtual bool hitContent(Point local) const { return contentBounds().contains(local); }

private:
    /// `blocked` is set once the search passed a modal element without finding a target.
    Element* hitTarget(Point p, bool& blocked);
    void detachChild(std::size_t index);
    /// `index` moved into the range where a child of `layer` may lie.
    std::size_t clampToLayer(std::size_t index, int layer) const;

    Element* parent_ = nullptr;
    /// How many elements use this one as their mask (set through setMask).
    int maskUses_ = 0;
    int stackLayer_ = 0;
    std::vector<Ptr> children_;
    std::map<std::string, std::shared_ptr<void>> held_;
};

template <class T, class... A>
std::shared_ptr<T> make(A&&... args) {
    return std::make_shared<T>(std::forward<A>(args)...);
}

}  // namespace rt

#include "runtime/element.hpp"

#include <algorithm>
#include <deque>

#include "runtime/stage.hpp"

namespace rt {

namespace {
/// Half-dark: the table under a panel stays readable, the panel stands out.
constexpr Color kModalDim{0, 0, 0, 140};
}  // namespace

Element::Element(std::string n) : name(std::move(n)) {}

Element::~Element() {
    for (auto& c : children_) c->parent_ = nullptr;
}

void Element::setMask(Element* m) {
    if (mask == m) return;
    if (mask) --mask->maskUses_;
    mask = m;
    if (mask) ++mask->maskUses_;
}

Element* Element::addChild(Ptr child) {
    return addChildAt(std::move(child), children_.size());
}

Element* Element::addChildAt(Ptr child, std::size_t index) {
    if (!child || child.get() == this) return nullptr;
    Ptr keep = child;
    if (child->parent_) child->parent_->removeChild(child.get());
    index = clampToLayer(index, child->stackLayer_);
    child->parent_ = this;
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
    return keep.get();
}

void Element::detachChild(std::size_t index) {
    children_[index]->parent_ = nullptr;
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
}

Element::Ptr Element::removeChild(Element* child) {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            Ptr p = children_[i];
            detachChild(i);
            return p;
        }
    }
    return nullptr;
}

void Element::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

void Element::bringToFront(Element* child) {
    setChildIndex(child, children_.size() - 1);
}

std::size_t Element::childIndex(const Element* child) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return i;
    return children_.size();
}

void Element::setChildIndex(Element* child, std::size_t index) {
    std::size_t at = childIndex(child);
    if (at == children_.size()) return;
    Ptr p = children_[at];
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(at));
    index = clampToLayer(index, p->stackLayer_);
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), p);
}

std::size_t Element::clampToLayer(std::size_t index, int layer) const {
    // Children are kept sorted by layer, so the range is the run of equal layers.
    std::size_t lo = 0, hi = 0;
    for (const auto& c : children_) {
        if (c->stackLayer_ < layer) ++lo;
        if (c->stackLayer_ <= layer) ++hi;
    }
    return std::clamp(index, lo, hi);
}

void Element::setStackLayer(int layer) {
    stackLayer_ = layer;
    if (parent_) parent_->bringToFront(this);
}

Element* Element::getChildByName(const std::string& n) const {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if ((*it)->name == n) return it->get();
    return nullptr;
}

Element* Element::findDescendant(const std::string& n) const {
    std::deque<const Element*> queue{this};
    while (!queue.empty()) {
        const Element* e = queue.front();
        queue.pop_front();
        for (auto it = e->children_.rbegin(); it != e->children_.rend(); ++it) {
            if ((*it)->name == n) return it->get();
            queue.push_back(it->get());
        }
    }
    return nullptr;
}

Element* Element::findPath(const std::string& dotted) const {
    const Element* at = this;
    std::size_t start = 0;
    while (start <= dotted.size()) {
        std::size_t dot = dotted.find('.', start);
        std::string part = dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (part.empty()) return nullptr;
        at = at->findDescendant(part);
        if (!at) return nullptr;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return const_cast<Element*>(at);
}

std::string Element::pathName() const {
    std::string out = name.empty() ? "(unnamed)" : name;
    for (const Element* p = parent_; p && !dynamic_cast<const Stage*>(p); p = p->parent_)
        out = (p->name.empty() ? "(unnamed)" : p->name) + "." + out;
    return out;
}

Matrix Element::globalMatrix() const {
    Matrix m = localMatrix();
    for (const Element* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
    return m;
}

Rect Element::getBounds(const Element* space) const {
    Matrix to_space = globalMatrix();
    if (space) to_space = space->globalMatrix().inverted() * to_space;
    Rect r = to_space.bounds(contentBounds());
    for (const auto& c : children_) {
        if (!c->visible) continue;
        r = r.united(c->getBounds(space));
    }
    return r;
}

bool Element::hitTestObject(const Element& other) const {
    return getBounds().intersects(other.getBounds());
}

Element* Element::hitTarget(Point p) {
    bool blocked = false;
    return hitTarget(p, blocked);
}

Element* Element::hitTarget(Point p, bool& blocked) {
    if (!visible || maskUses_ > 0) return nullptr;
    if (mask && !mask->getBounds().contains(p)) {
        if (modal != Modal::None && modalActive()) blocked = true;
        return nullptr;
    }
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        if (it->get() == mask) continue;
        Element* h = (*it)->hitTarget(p, blocked);
        if (h) {
            if (mouseChildren) return h;
            if (mouseEnabled) return this;
        }
        if (blocked) return nullptr;
    }
    if (mouseEnabled && hitContent(globalToLocal(p))) return this;
    if (modal != Modal::None && modalActive()) blocked = true;
    return nullptr;
}

bool Element::modalActive() const {
    Stage* s = stage();
    if (!s || !isShown()) return false;
    return getBounds().intersects({0, 0, s->width(), s->height()});
}

bool Element::isShown() const {
    for (const Element* e = this; e; e = e->parent_)
        if (!e->visible) return false;
    return true;
}

Stage* Element::stage() const {
    const Element* e = this;
    while (e->parent_) e = e->parent_;
    return const_cast<Stage*>(dynamic_cast<const Stage*>(e));
}

Runtime* Element::runtime() const {
    Stage* s = stage();
    return s ? s->runtime() : nullptr;
}

void Element::dispatchBubbling(Event& e) {
    std::vector<Ptr> path;
    for (Element* n = this; n; n = n->parent_) path.push_back(n->shared_from_this());
    e.target = this;
    for (auto& n : path) {
        e.currentTarget = n.get();
        n->dispatchEvent(e);
        if (e.propagation_stopped) break;
    }
}

void Element::hold(const std::string& key, std::shared_ptr<void> object) {
    held_[key] = std::move(object);
}

std::shared_ptr<void> Element::held(const std::string& key) const {
    auto it = held_.find(key);
    return it == held_.end() ? nullptr : it->second;
}

void Element::paintTree(Painter& painter, const Matrix& parent_matrix, double parent_alpha,
                        const Tint& parent_tint) const {
    if (!visible || alpha <= 0 || maskUses_ > 0) return;
    Matrix m = parent_matrix * localMatrix();
    double a = parent_alpha * std::clamp(alpha, 0.0, 1.0);
    const Tint& t = tint.amount > 0 ? tint : parent_tint;
    if (modal == Modal::Dims && modalActive()) {
        // The dimming layer lies under the panel over the whole stage: what is beneath it
        // shows, darkened, and takes no tap.
        const Stage* s = stage();
        painter.fillPolygon({{0, 0}, {s->width(), 0}, {s->width(), s->height()}, {0, s->height()}}, kModalDim);
    }
    if (mask) painter.pushClip(mask->getBounds());
    paint(painter, m, a, t);
    for (const auto& c : children_) {
        if (c.get() == mask) continue;
        c->paintTree(painter, m, a, t);
    }
    if (mask) painter.popClip();
}

}  // namespace rt

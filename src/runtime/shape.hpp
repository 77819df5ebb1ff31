#pragma once
// Vector drawing: filled rectangles (optionally rounded), ellipses and polygons.

#include <vector>

#include "runtime/element.hpp"

namespace rt {

struct ShapePart {
    enum class Kind { Rect, Ellipse, Polygon } kind = Kind::Rect;
    Rect box;                   // Rect and Ellipse
    std::vector<Point> points;  // Polygon (convex)
    double radius = 0;          // corner radius of a Rect
    Color fill{255, 255, 255, 255};
    Color stroke{0, 0, 0, 0};
    double strokeWidth = 0;
};

class Shape : public Element {
public:
    explicit Shape(std::string name = {}) : Element(std::move(name)) {}
    std::vector<ShapePart> parts;

    Shape& rect(Rect r, Color fill, double radius = 0) {
        ShapePart p;
        p.box = r;
        p.fill = fill;
        p.radius = radius;
        parts.push_back(p);
        return *this;
    }
    Rect contentBounds() const override;

protected:
    void paint(Painter& p, const Matrix& m, double alpha, const Tint& tint) const override;

private:
    void paintParts(Painter& p, const Matrix& m, double alpha, const Tint& tint) const;
};

/// Outline of a part as a convex polygon in local units, grown by `grow`.
std::vector<Point> outline(const ShapePart& part, double grow = 0);

}  // namespace rt

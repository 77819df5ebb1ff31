#include "runtime/shape.hpp"

#include <array>
#include <cmath>

namespace rt {

Point quarter_arc(int from_deg, int step) {
    constexpr int kSteps = 6;
    static const auto table = [] {
        std::array<std::array<Point, kSteps + 1>, 4> t{};
        for (int q = 0; q < 4; ++q)
            for (int i = 0; i <= kSteps; ++i) {
                double a = (-90.0 + 90.0 * q + 90.0 * i / kSteps) * M_PI / 180.0;
                t[q][i] = {std::cos(a), std::sin(a)};
            }
        return t;
    }();
    return table[static_cast<std::size_t>((from_deg + 90) / 90)][static_cast<std::size_t>(step)];
}

namespace {
void arc(std::vector<Point>& out, double cx, double cy, double r, int from_deg) {
    for (int i = 0; i <= 6; ++i) {
        Point u = quarter_arc(from_deg, i);
        out.push_back({cx + r * u.x, cy + r * u.y});
    }
}

Color shade(Color c, double alpha, const Tint& tint) {
    Color out = tint.amount > 0 ? c.mixed(tint.color, tint.amount) : c;
    out.a = static_cast<std::uint8_t>(std::lround(c.a * alpha));
    return out;
}
}  // namespace

std::vector<Point> outline(const ShapePart& part, double grow) {
    std::vector<Point> pts;
    pts.reserve(part.kind == ShapePart::Kind::Ellipse ? 40 : 28);
    Rect b{part.box.x - grow, part.box.y - grow, part.box.w + 2 * grow, part.box.h + 2 * grow};
    switch (part.kind) {
        case ShapePart::Kind::Polygon:
            return part.points;
        case ShapePart::Kind::Ellipse: {
            const int steps = 40;
            for (int i = 0; i < steps; ++i) {
                double a = 2 * M_PI * i / steps;
                pts.push_back({b.x + b.w / 2 + b.w / 2 * std::cos(a), b.y + b.h / 2 + b.h / 2 * std::sin(a)});
            }
            return pts;
        }
        case ShapePart::Kind::Rect: {
            double r = std::min({part.radius > 0 ? part.radius + grow : 0.0, b.w / 2, b.h / 2});
            if (r <= 0) return {{b.x, b.y}, {b.x + b.w, b.y}, {b.x + b.w, b.y + b.h}, {b.x, b.y + b.h}};
            arc(pts, b.x + b.w - r, b.y + r, r, -90);
            arc(pts, b.x + b.w - r, b.y + b.h - r, r, 0);
            arc(pts, b.x + r, b.y + b.h - r, r, 90);
            arc(pts, b.x + r, b.y + r, r, 180);
            return pts;
        }
    }
    return pts;
}

Rect Shape::contentBounds() const {
    Rect r;
    for (const auto& p : parts) {
        Rect b = p.box;
        if (p.kind == ShapePart::Kind::Polygon) {
            auto pts = outline(p);
            if (pts.empty()) continue;
            double l = pts[0].x, t = pts[0].y, rr = l, bb = t;
            for (auto& q : pts) {
                l = std::min(l, q.x);
                t = std::min(t, q.y);
                rr = std::max(rr, q.x);
                bb = std::max(bb, q.y);
            }
            b = {l, t, rr - l, bb - t};
        }
        r = r.united(b);
    }
    return r;
}

namespace {
std::vector<Point> placed(std::vector<Point> local, const Matrix& m) {
    for (auto& q : local) q = m.apply(q);
    return local;
}
}  // namespace

void Painter::fillRoundedRect(const Rect& local, double radius, const Matrix& m, Color color) {
    ShapePart part;
    part.box = local;
    part.radius = radius;
    fillPolygon(placed(outline(part), m), color);
}

void Painter::strokeRoundedRect(const Rect& local, double radius, double width, const Matrix& m, Color color) {
    ShapePart part;
    part.box = local;
    part.radius = radius;
    fillRing(placed(outline(part, width), m), placed(outline(part), m), color);
}

void Painter::fillRing(const std::vector<Point>& outer, const std::vector<Point>& inner, Color color) {
    for (std::size_t i = 0; i < outer.size() && outer.size() == inner.size(); ++i) {
        std::size_t j = (i + 1) % outer.size();
        fillPolygon({outer[i], outer[j], inner[j], inner[i]}, color);
    }
}

namespace {
bool opaque_or_clear(Color c) {
    return c.a == 0 || c.a == 255;
}

template <class T>
void append(std::string& key, const T& v) {
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

/// Everything that decides how the parts look, as bytes.
std::string content_key(const std::vector<ShapePart>& parts, const Tint& tint) {
    std::string key = "shape|";
    for (const auto& p : parts) {
        append(key, p.kind);
        for (double v : {p.box.x, p.box.y, p.box.w, p.box.h, p.radius, p.strokeWidth}) append(key, v);
        for (Color c : {p.fill, p.stroke})
            for (std::uint8_t b : {c.r, c.g, c.b, c.a}) append(key, b);
        append(key, p.points.size());
        for (const auto& q : p.points) {
            append(key, q.x);
            append(key, q.y);
        }
    }
    if (tint.amount > 0) {
        append(key, tint.amount);
        for (std::uint8_t b : {tint.color.r, tint.color.g, tint.color.b}) append(key, b);
    }
    return key;
}
}  // namespace

void Shape::paint(Painter& painter, const Matrix& m, double alpha, const Tint& tint) const {
    // Opaque shapes are drawn once into a picture and copied from it while they stay the same;
    // see-through ones are drawn each time (a copy would blend differently where parts overlap).
    bool opaque = alpha >= 1;
    double grow = 0;
    for (const auto& part : parts) {
        opaque = opaque && opaque_or_clear(part.fill) && opaque_or_clear(part.stroke);
        if (part.stroke.a > 0) grow = std::max(grow, part.strokeWidth);
    }
    if (!opaque || parts.empty()) {
        paintParts(painter, m, alpha, tint);
        return;
    }
    Rect b = contentBounds();
    b = {b.x - grow, b.y - grow, b.w + 2 * grow, b.h + 2 * grow};
    painter.drawCached(content_key(parts, tint), b, m, [&] { paintParts(painter, m, alpha, tint); });
}

void Shape::paintParts(Painter& painter, const Matrix& m, double alpha, const Tint& tint) const {
    for (const auto& part : parts) {
        bool stroked = part.strokeWidth > 0 && part.stroke.a > 0;
        if (part.kind == ShapePart::Kind::Rect) {
            // The stroke is a ring around the fill, so a see-through fill never shows it.
            if (stroked)
                painter.strokeRoundedRect(part.box, part.radius, part.strokeWidth, m, shade(part.stroke, alpha, tint));
            if (part.fill.a > 0) painter.fillRoundedRect(part.box, part.radius, m, shade(part.fill, alpha, tint));
            continue;
        }
        if (stroked && part.fill.a < 255 && part.kind == ShapePart::Kind::Ellipse) {
            painter.fillRing(placed(outline(part, part.strokeWidth), m), placed(outline(part), m),
                             shade(part.stroke, alpha, tint));
            stroked = false;
        }
        auto draw = [&](const std::vector<Point>& local, Color c) {
            painter.fillPolygon(placed(local, m), shade(c, alpha, tint));
        };
        if (stroked) draw(outline(part, part.strokeWidth), part.stroke);
        if (part.fill.a > 0) draw(outline(part), part.fill);
    }
}

}  // namespace rt

#pragma once
// What a backend must offer to draw the display tree. Coordinates are stage units.

#include <functional>
#include <string>
#include <vector>

#include "runtime/geometry.hpp"
#include "runtime/value.hpp"

namespace rt {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    double size = 16;
    Color color{255, 255, 255, 255};
    bool bold = false;
    TextAlign align = TextAlign::Left;
    bool wrap = false;
};

/// Where a quarter-turn arc of six steps passes on the unit circle: step `step` (0-6) of the
/// quarter that starts at `from_deg` (-90, 0, 90 or 180), as {cos, sin}. Computed once, as
/// corners are drawn all the time.
Point quarter_arc(int from_deg, int step);

class Painter {
public:
    virtual ~Painter() = default;
    /// Fills a convex polygon given in stage coordinates.
    virtual void fillPolygon(const std::vector<Point>& points, Color color) = 0;
    /// Fills the band between two outlines of as many points each (stage coordinates), such as
    /// a stroke around a fill. The default fills it quad by quad.
    virtual void fillRing(const std::vector<Point>& outer, const std::vector<Point>& inner, Color color);
    /// Fills a rectangle with rounded corners (`radius` in local units) under transform `m`.
    /// The default draws it as a polygon; backends may draw upright ones faster.
    virtual void fillRoundedRect(const Rect& local, double radius, const Matrix& m, Color color);
    /// Draws the ring of width `width` just outside a rounded rectangle (its stroke).
    virtual void strokeRoundedRect(const Rect& local, double radius, double width, const Matrix& m, Color color);
    /// Draws text laid out in `box` (local units) under transform `m`.
    virtual void drawText(const std::string& text, const TextStyle& style, const Rect& box, const Matrix& m,
                          double alpha, const Tint& tint) = 0;
    /// Draws an image (a file path, or encoded bytes when `bytes` is set) into `box` under `m`.
    virtual void drawImage(const std::string& key, const Bytes* bytes, const Rect& box, const Matrix& m, double alpha,
                           const Tint& tint, bool smooth) = 0;
    /// Draws what `draw` paints under `m` (opaque colours only, within `local_bounds`), from a
    /// picture kept for as long as `key` names the same content. The default just draws.
    virtual void drawCached(const std::string& key, const Rect& local_bounds, const Matrix& m,
                            const std::function<void()>& draw) {
        (void)key, (void)local_bounds, (void)m;
        draw();
    }
    /// Restricts drawing to a stage rectangle until the matching pop.
    virtual void pushClip(const Rect& stage_rect) = 0;
    virtual void popClip() = 0;
};

}  // namespace rt

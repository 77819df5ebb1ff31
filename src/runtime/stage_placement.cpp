#include "runtime/stage_placement.hpp"

#include <cmath>

namespace rt {

Placement place_stage(const Stage& stage, int w, int h, bool letterbox) {
    double sx = w / stage.width(), sy = h / stage.height();
    if (!letterbox && stage.scaleMode == ScaleMode::ExactFit) return {sx, sy, 0, 0};
    double s = std::min(sx, sy);
    return {s, s, (w - stage.width() * s) / 2, (h - stage.height() * s) / 2};
}

PixelRect stage_pixels(const Stage& stage, const Placement& p) {
    // Edges a rounding error away from a whole pixel stay on it (no row of bar eaten away).
    constexpr double kSlack = 1e-6;
    int x0 = static_cast<int>(std::floor(p.ox + kSlack)), y0 = static_cast<int>(std::floor(p.oy + kSlack));
    int x1 = static_cast<int>(std::ceil(p.ox + stage.width() * p.sx - kSlack));
    int y1 = static_cast<int>(std::ceil(p.oy + stage.height() * p.sy - kSlack));
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace rt

#pragma once
// Where the stage lies in a window of any shape, and which stage point a window point is.

#include "runtime/geometry.hpp"
#include "runtime/stage.hpp"

namespace rt {

/// Output pixel = stage unit × scale + offset, per axis.
struct Placement {
    double sx, sy, ox, oy;
    /// The stage point under the output point `p` (outside the stage in the bars).
    Point toStage(Point p) const { return {(p.x - ox) / sx, (p.y - oy) / sy}; }
};

/// Places `stage` in an output of `w` × `h` pixels: under its own scale mode, or kept in its
/// shape and centred (bars around it) when `letterbox` is set, whatever the stage asks.
Placement place_stage(const Stage& stage, int w, int h, bool letterbox = false);

/// The output pixels the stage covers, rounded outwards.
struct PixelRect {
    int x, y, w, h;
};
PixelRect stage_pixels(const Stage& stage, const Placement& p);

}  // namespace rt

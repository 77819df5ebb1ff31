#pragma once
// A bar clip: one frame per step, the bar filled to the current frame's share.

#include "runtime/clip.hpp"
#include "runtime/shape.hpp"

namespace rt {

class BarClip : public Clip {
public:
    BarClip(std::string name, int steps, double w, double h) : Clip(std::move(name), steps), width(w), height(h) {
        stop();
    }
    double width, height;
    Color track{255, 255, 255, 60};
    Color fill{244, 210, 122, 255};
    Rect contentBounds() const override { return {0, 0, width, height}; }

protected:
    void paint(Painter& p, const Matrix& m, double alpha, const Tint& tint) const override {
        auto rect = [&](double w, Color c) {
            if (w <= 0) return;
            c.a = static_cast<std::uint8_t>(c.a * alpha);
            if (tint.amount > 0) c = c.mixed(tint.color, tint.amount);
            p.fillRoundedRect({0, 0, w, height}, height / 2, m, c);
        };
        rect(width, track);
        rect(width * currentFrame() / totalFrames(), fill);
    }
};

}  // namespace rt

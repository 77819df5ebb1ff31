#pragma once
// Timed moves of an element's position, scale, rotation, opacity and tint.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/ease.hpp"
#include "runtime/element.hpp"
#include "runtime/scheduler.hpp"

namespace rt {

/// Target values of a tween; unset properties are left alone.
struct TweenTo {
    std::optional<double> x, y, alpha, rotation, scaleX, scaleY;
    std::optional<Tint> tint;
};

struct TweenOptions {
    double seconds = 1;
    Ease ease = ease::linear;
    double delay = 0;
    /// Further legs after the first; -1 repeats forever.
    int repeat = 0;
    /// Odd legs run backwards (back and forth).
    bool yoyo = false;
    std::function<void()> onComplete;
    /// The position moves in whole stage units (and ends on the target rounded): a painter
    /// keeps a picture of content at one sub-pixel offset, so many cards in flight at once
    /// draw from their pictures.
    bool wholeUnits = false;
};

class Tweens {
public:
    explicit Tweens(Scheduler& s) : scheduler_(s) {}

    /// Starts a tween of `target` towards `to`. A new tween takes over the properties it
    /// moves from any older tween of the same element when it starts. A tween of the position
    /// yields to whoever places the element elsewhere while it runs: it stops there, without
    /// its completion (a panel answered while it slides in stays where its answer put it).
    std::uint64_t to(const Element::Ptr& target, TweenTo to, TweenOptions options);
    /// Shorthand: slide to (x, y).
    std::uint64_t slide(Element& target, double x, double y, double seconds, Ease e = ease::linear,
                        std::function<void()> done = {});

    /// Stops every tween of `target` where it is; no completion runs.
    void killTweensOf(const Element* target);
    /// Jumps every tween of `target` to its end and runs its completion.
    void finishTweensOf(const Element* target);
    void kill(std::uint64_t id);
    bool isTweening(const Element* target) const;
    std::size_t count() const { return tweens_.size(); }

    /// Moves every tween to the scheduler's current time (once a frame).
    void update();

private:
    struct Tween {
        std::uint64_t id;
        Element::Ptr target;
        TweenTo to, from;
        /// The position this tween left the element at (to notice it was placed elsewhere).
        double leftX = 0, leftY = 0;
        TweenOptions opt;
        std::int64_t start_us;
        bool started = false;
        bool dead = false;
    };
    void begin(Tween& t);
    void apply(Tween& t, double ratio);
    /// Whether something other than this tween moved its element since its last step.
    bool placedElsewhere(const Tween& t) const;
    void complete(const std::shared_ptr<Tween>& t);

    Scheduler& scheduler_;
    std::uint64_t next_id_ = 0;
    std::vector<std::shared_ptr<Tween>> tweens_;
};

}  // namespace rt

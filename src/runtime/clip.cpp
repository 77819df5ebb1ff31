#include "runtime/clip.hpp"

#include <algorithm>

namespace rt {

Clip::Clip(std::string n, int total_frames) : Element(std::move(n)), total_(std::max(1, total_frames)) {}

void Clip::gotoAndStop(int frame) {
    playing_ = false;
    enter(frame);
}

void Clip::gotoAndPlay(int frame) {
    playing_ = true;
    enter(frame);
}

void Clip::addFrameScript(int frame, std::function<void()> step) {
    scripts_[frame].push_back(std::move(step));
}

void Clip::placeOnFrames(Ptr child, int first, int last) {
    timeline_.push_back({std::move(child), first, last});
    syncTimeline();
}

void Clip::advancePlayhead() {
    if (!playing_ || total_ <= 1) return;
    enter(current_ % total_ + 1);
}

void Clip::enterFirstFrame() {
    int f = current_;
    current_ = 0;
    enter(f);
}

void Clip::enter(int frame) {
    frame = std::clamp(frame, 1, total_);
    if (frame == current_) return;
    current_ = frame;
    syncTimeline();
    auto it = scripts_.find(frame);
    if (it == scripts_.end()) return;
    auto steps = it->second;  // a step may add further steps
    for (auto& s : steps) s();
}

void Clip::syncTimeline() {
    // Timeline children keep their relative order; code-added children are left alone.
    Element* previous = nullptr;
    for (auto& p : timeline_) {
        bool here = p.element->parent() == this;
        if (p.on(current_ == 0 ? 1 : current_)) {
            if (!here) {
                std::size_t at = previous ? childIndex(previous) + 1 : 0;
                addChildAt(p.element, at);
            }
            previous = p.element.get();
        } else if (here) {
            removeChild(p.element.get());
        }
    }
}

}  // namespace rt

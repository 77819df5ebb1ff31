#pragma once
// A clip: an element with numbered frames, a playhead and a step per frame.

#include <functional>
#include <map>

#include "runtime/element.hpp"

namespace rt {

class Clip : public Element {
public:
    explicit Clip(std::string name = {}, int total_frames = 1);

    int totalFrames() const { return total_; }
    /// 1-based.
    int currentFrame() const { return current_; }
    bool isPlaying() const { return playing_; }

    void play() { playing_ = true; }
    void stop() { playing_ = false; }
    void gotoAndStop(int frame);
    void gotoAndPlay(int frame);

    /// Runs `step` every time the playhead enters `frame`.
    void addFrameScript(int frame, std::function<void()> step);

    /// Places `child` on frames first..last (last 0: to the end); it is in the tree only there.
    void placeOnFrames(Ptr child, int first, int last = 0);

    /// Called once a frame by the runtime: a playing clip moves to its next frame (looping).
    void advancePlayhead();

    /// Enters the current frame for the first time (timeline children and the frame step).
    void enterFirstFrame();

private:
    struct Placement {
        Ptr element;
        int first, last;
        bool on(int f) const { return f >= first && (last == 0 || f <= last); }
    };
    void enter(int frame);
    void syncTimeline();

    int total_;
    int current_ = 1;
    bool playing_ = true;
    std::vector<Placement> timeline_;
    std::map<int, std::vector<std::function<void()>>> scripts_;
};

}  // namespace rt

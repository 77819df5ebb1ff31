#pragma once
// The top of the display tree: holds the root clip and knows its runtime.

#include "runtime/element.hpp"

namespace rt {

/// Event fired on the stage once per frame, after the playheads moved.
inline const std::string ENTER_FRAME = "enterFrame";

/// How the stage fills a window of another shape.
enum class ScaleMode {
    ShowAll,  ///< proportions kept, bars at the sides
    ExactFit  ///< stretched to fill exactly, proportions not kept
};

class Stage : public Element {
public:
    ScaleMode scaleMode = ScaleMode::ShowAll;
    /// The colour of the bars around the stage when it keeps its shape in a window of another
    /// shape.
    Color backdrop{0, 0, 0, 255};

    Stage(Runtime* rt, double width, double height) : Element("stage"), runtime_(rt), width_(width), height_(height) {}
    Runtime* runtime() const { return runtime_; }
    /// Design size: the units every position in the app is given in.
    double width() const { return width_; }
    double height() const { return height_; }
    Rect contentBounds() const override { return {0, 0, width_, height_}; }

protected:
    bool hitContent(Point) const override { return false; }

private:
    Runtime* runtime_;
    double width_, height_;
};

}  // namespace rt

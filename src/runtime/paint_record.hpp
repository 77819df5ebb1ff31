#pragma once
// What a paint of the display tree would draw, recorded instead of drawn: one entry per drawing
// call with everything that decides its pixels, and where on the stage they land. Two records
// tell whether anything changed, and where.

#include <functional>
#include <string>
#include <vector>

#include "runtime/painter.hpp"

namespace rt {

class Element;

struct PaintCommand {
    /// The call and all its arguments, as bytes (they decide `where` too).
    std::string what;
    /// Stage area the call may touch.
    Rect where;
    bool operator==(const PaintCommand& o) const { return what == o.what; }
};

using PaintRecord = std::vector<PaintCommand>;

class PaintRecorder : public Painter {
public:
    /// Stage area a text would cover when drawn (depends on the backend's fonts).
    using TextArea = std::function<Rect(const std::string&, const TextStyle&, const Rect&, const Matrix&)>;
    explicit PaintRecorder(TextArea text_area) : textArea_(std::move(text_area)) {}

    /// Records a paint of the tree under `root` into `into`, reusing what it holds (a record is
    /// made every frame, so its buffers are kept). `previous`, the record before, lends the
    /// areas of texts that have not changed, which saves measuring them again.
    void record(const Element& root, PaintRecord& into, const PaintRecord* previous = nullptr);

    void fillPolygon(const std::vector<Point>& points, Color color) override;
    void fillRoundedRect(const Rect& local, double radius, const Matrix& m, Color color) override;
    void strokeRoundedRect(const Rect& local, double radius, double width, const Matrix& m, Color color) override;
    void drawText(const std::string& text, const TextStyle& style, const Rect& box, const Matrix& m, double alpha,
                  const Tint& tint) override;
    void drawImage(const std::string& key, const Bytes* bytes, const Rect& box, const Matrix& m, double alpha,
                   const Tint& tint, bool smooth) override;
    void drawCached(const std::string& key, const Rect& local_bounds, const Matrix& m,
                    const std::function<void()>& draw) override;
    void pushClip(const Rect& stage_rect) override;
    void popClip() override;

private:
    PaintCommand& add(char kind, const Rect& where);

    TextArea textArea_;
    PaintRecord* out_ = nullptr;
    const PaintRecord* previous_ = nullptr;
    std::size_t used_ = 0;
};

/// The stage area whose pixels differ between two records (empty when they draw the same).
Rect changed_area(const PaintRecord& before, const PaintRecord& now);

}  // namespace rt

#include "runtime/paint_record.hpp"

#include <algorithm>

#include "runtime/element.hpp"

namespace rt {

namespace {
template <class T>
void put(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void put_matrix(std::string& out, const Matrix& m) {
    for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) put(out, v);
}

void put_rect(std::string& out, const Rect& r) {
    for (double v : {r.x, r.y, r.w, r.h}) put(out, v);
}

void put_color(std::string& out, Color c) {
    for (std::uint8_t b : {c.r, c.g, c.b, c.a}) put(out, b);
}

void put_text(std::string& out, const std::string& s) {
    put(out, s.size());
    out += s;
}

Rect grown(const Rect& r, double by) {
    return r.empty() ? r : Rect{r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}
}  // namespace

void PaintRecorder::record(const Element& root, PaintRecord& into, const PaintRecord* previous) {
    out_ = &into;
    previous_ = previous;
    used_ = 0;
    root.paintTree(*this, Matrix{}, 1.0, Tint{});
    into.resize(used_);
    out_ = nullptr;
    previous_ = nullptr;
}

PaintCommand& PaintRecorder::add(char kind, const Rect& where) {
    if (used_ == out_->size()) out_->emplace_back();
    PaintCommand& c = (*out_)[used_++];
    c.what.assign(1, kind);  // keeps the string's room from the last record
    c.where = where;
    return c;
}

void PaintRecorder::fillPolygon(const std::vector<Point>& points, Color color) {
    if (points.empty()) return;
    auto& c = add('P', bounds_of(points.data(), points.size()));
    put_color(c.what, color);
    for (const auto& p : points) {
        put(c.what, p.x);
        put(c.what, p.y);
    }
}

void PaintRecorder::fillRoundedRect(const Rect& local, double radius, const Matrix& m, Color color) {
    auto& c = add('R', m.bounds(local));
    put_rect(c.what, local);
    put(c.what, radius);
    put_matrix(c.what, m);
    put_color(c.what, color);
}

void PaintRecorder::strokeRoundedRect(const Rect& local, double radius, double width, const Matrix& m, Color color) {
    auto& c = add('S', m.bounds(grown(local, width)));
    put_rect(c.what, local);
    put(c.what, radius);
    put(c.what, width);
    put_matrix(c.what, m);
    put_color(c.what, color);
}

void PaintRecorder::drawText(const std::string& text, const TextStyle& style, const Rect& box, const Matrix& m,
                             double alpha, const Tint& tint) {
    const std::size_t at = used_;
    auto& c = add('T', {});
    put_text(c.what, text);
    for (double v : {style.size, alpha, tint.amount}) put(c.what, v);
    put_color(c.what, style.color);
    put_color(c.what, tint.color);
    put(c.what, style.bold);
    put(c.what, style.align);
    put(c.what, style.wrap);
    put_rect(c.what, box);
    put_matrix(c.what, m);
    // The same call in the same place as last time covers the same area.
    if (previous_ && at < previous_->size() && (*previous_)[at].what == c.what)
        c.where = (*previous_)[at].where;
    else
        c.where = textArea_ ? textArea_(text, style, box, m) : m.bounds(box);
}

void PaintRecorder::drawImage(const std::string& key, const Bytes* bytes, const Rect& box, const Matrix& m,
                              double alpha, const Tint& tint, bool smooth) {
    auto& c = add('I', m.bounds(box));
    put_text(c.what, key);
    put(c.what, bytes);
    for (double v : {alpha, tint.amount}) put(c.what, v);
    put_color(c.what, tint.color);
    put(c.what, smooth);
    put_rect(c.what, box);
    put_matrix(c.what, m);
}

void PaintRecorder::drawCached(const std::string& key, const Rect& local_bounds, const Matrix& m,
                               const std::function<void()>&) {
    // The key names the content, so the drawing itself need not be looked at.
    auto& c = add('C', m.bounds(local_bounds));
    put_text(c.what, key);
    put_rect(c.what, local_bounds);
    put_matrix(c.what, m);
}

void PaintRecorder::pushClip(const Rect& stage_rect) {
    put_rect(add('(', stage_rect).what, stage_rect);
}

void PaintRecorder::popClip() {
    add(')', {});
}

Rect changed_area(const PaintRecord& before, const PaintRecord& now) {
    // What lies before the first and after the last difference is drawn alike; in between,
    // calls are paired one to one when both sides hold as many, else all of it counts.
    std::size_t head = 0;
    while (head < before.size() && head < now.size() && before[head] == now[head]) ++head;
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < now.size() - head &&
           before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    const std::size_t n_before = before.size() - head - tail, n_now = now.size() - head - tail;
    Rect area;
    for (std::size_t i = 0; i < std::max(n_before, n_now); ++i) {
        const PaintCommand* b = i < n_before ? &before[head + i] : nullptr;
        const PaintCommand* n = i < n_now ? &now[head + i] : nullptr;
        if (n_before == n_now && *b == *n) continue;
        if (b) area = area.united(b->where);
        if (n) area = area.united(n->where);
    }
    return area;
}

}  // namespace rt

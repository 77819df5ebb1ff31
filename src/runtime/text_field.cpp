#include "runtime/text_field.hpp"

#include <algorithm>

#include "runtime/shape.hpp"

namespace rt {

std::size_t utf8_length(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::size_t TextField::caretPosition() const {
    return std::min(caret_, utf8_length(text));
}

void TextField::setCaret(std::size_t position) {
    caret_ = position >= utf8_length(text) ? static_cast<std::size_t>(-1) : position;
}

std::size_t TextField::caretByte() const {
    std::size_t chars = caretPosition(), n = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n++ == chars) return i;
    return text.size();
}

void TextField::typeText(const std::string& s) {
    if (!editable) return;
    bool atEnd = caretPosition() == utf8_length(text);
    std::size_t at = caretByte(), typed = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = 1;
        auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        if (maxChars && utf8_length(text) >= maxChars) break;
        text.insert(at, s.substr(i, len));
        at += len;
        i += len;
        ++typed;
    }
    if (!atEnd) caret_ += typed;
    Event e(TEXT_CHANGE);
    dispatchBubbling(e);
}

void TextField::backspace() {
    std::size_t end = caretByte();
    if (!editable || end == 0) return;
    bool atEnd = end == text.size();
    std::size_t i = end - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    text.erase(i, end - i);
    if (!atEnd) --caret_;
    Event e(TEXT_CHANGE);
    dispatchBubbling(e);
}

std::string TextField::shownText() const {
    if (!password) return text;
    std::string out;
    for (std::size_t i = 0, n = utf8_length(text); i < n; ++i) out += "\xE2\x80\xA2";
    return out;
}

void TextField::paint(Painter& p, const Matrix& m, double alpha, const Tint& tint) const {
    if (background.a > 0 || border.a > 0) {
        ShapePart part;
        part.box = contentBounds();
        part.fill = background;
        part.radius = 4;
        auto fill = [&](const std::vector<Point>& local, Color c) {
            std::vector<Point> g;
            for (auto& q : local) g.push_back(m.apply(q));
            c.a = static_cast<std::uint8_t>(c.a * alpha);
            p.fillPolygon(g, c);
        };
        if (focused) fill(outline(part, 3), Color{244, 210, 122, 255});  // the focus mark
        if (border.a > 0) fill(outline(part, 1.5), border);
        if (background.a > 0) fill(outline(part), background);
    }
    std::string shown = shownText();
    if (focused) {
        // The caret, as a bar between the characters (bullets are 3 bytes each).
        std::size_t at = password ? caretPosition() * 3 : caretByte();
        shown.insert(std::min(at, shown.size()), "|");
    }
    if (!shown.empty()) {
        Rect box{editable ? 6.0 : 0.0, 0, width - (editable ? 12.0 : 0.0), height};
        p.drawText(shown, style, box, m, alpha, tint);
    }
}

}  // namespace rt

#include "runtime/text_field.hpp"

#include "runtime/shape.hpp"

namespace rt {

std::size_t utf8_length(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void TextField::typeText(const std::string& s) {
    if (!editable) return;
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
        text += s.substr(i, len);
        i += len;
    }
    Event e(TEXT_CHANGE);
    dispatchBubbling(e);
}

void TextField::backspace() {
    if (!editable || text.empty()) return;
    std::size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    text.erase(i);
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
        if (border.a > 0) fill(outline(part, 1.5), border);
        if (background.a > 0) fill(outline(part), background);
    }
    std::string shown = shownText();
    if (!shown.empty()) {
        Rect box{editable ? 6.0 : 0.0, 0, width - (editable ? 12.0 : 0.0), height};
        p.drawText(shown, style, box, m, alpha, tint);
    }
}

}  // namespace rt

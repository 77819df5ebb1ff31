#include "common/card_art.hpp"

#include <cmath>

#include "runtime/shape.hpp"
#include "runtime/text_field.hpp"

namespace card_art {

namespace {
const rt::Color kRed{200, 32, 44, 255};
const rt::Color kBlack{24, 24, 28, 255};
const char* kSuitGlyph[] = {"", "\xE2\x99\xA6", "\xE2\x99\xA3", "\xE2\x99\xA5", "\xE2\x99\xA0"};  // ♦ ♣ ♥ ♠
const char* kRankText[] = {"", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};

std::shared_ptr<rt::TextField> label(const std::string& text, double x, double y, double w, double h, double size,
                                     rt::Color color, bool bold, rt::TextAlign align = rt::TextAlign::Center) {
    auto t = rt::make<rt::TextField>("", w, h);
    t->text = text;
    t->x = x;
    t->y = y;
    t->style.size = size;
    t->style.color = color;
    t->style.bold = bold;
    t->style.align = align;
    t->mouseEnabled = false;
    return t;
}

rt::Element::Ptr plate(const std::string& name, rt::Color fill, rt::Color edge) {
    auto s = rt::make<rt::Shape>(name);
    rt::ShapePart p;
    p.box = {-kWidth / 2, -kHeight / 2, kWidth, kHeight};
    p.radius = 7;
    p.fill = fill;
    p.stroke = edge;
    p.strokeWidth = 1.2;
    s->parts.push_back(p);
    return s;
}

rt::Element::Ptr front(int suit, int rank) {
    auto card = rt::make<rt::Element>("card_" + std::to_string(suit) + "_" + std::to_string(rank));
    card->mouseChildren = false;
    card->addChild(plate("face", rt::Color{252, 251, 246, 255}, rt::Color{60, 60, 66, 255}));
    rt::Color ink = (suit == 1 || suit == 3) ? kRed : kBlack;
    const double left = -kWidth / 2 + 3, top = -kHeight / 2 + 2;
    // Corner index: rank over suit, readable when the card lies under others.
    card->addChild(label(kRankText[rank], left, top, 24, 20, 17, ink, true));
    card->addChild(label(kSuitGlyph[suit], left, top + 18, 24, 18, 15, ink, false));
    auto corner = label(kRankText[rank], kWidth / 2 - 3, kHeight / 2 - 2, 24, 20, 17, ink, true);
    corner->rotation = 180;
    card->addChild(corner);
    bool face = rank >= 11;
    card->addChild(
        label(face ? kRankText[rank] : kSuitGlyph[suit], -kWidth / 2, -14, kWidth, 44, face ? 34 : 38, ink, face));
    if (face) card->addChild(label(kSuitGlyph[suit], -kWidth / 2, 18, kWidth, 22, 18, ink, false));
    return card;
}

rt::Element::Ptr back() {
    auto card = rt::make<rt::Element>("card0");
    card->mouseChildren = false;
    card->addChild(plate("back", rt::Color{28, 64, 140, 255}, rt::Color{235, 235, 240, 255}));
    auto inner = rt::make<rt::Shape>("pattern");
    rt::ShapePart frame;
    frame.box = {-kWidth / 2 + 6, -kHeight / 2 + 6, kWidth - 12, kHeight - 12};
    frame.radius = 4;
    frame.fill = rt::Color{40, 90, 180, 255};
    frame.stroke = rt::Color{244, 210, 122, 255};
    frame.strokeWidth = 1.5;
    inner->parts.push_back(frame);
    rt::ShapePart diamond;
    diamond.kind = rt::ShapePart::Kind::Polygon;
    diamond.points = {{0, -26}, {18, 0}, {0, 26}, {-18, 0}};
    diamond.fill = rt::Color{244, 210, 122, 255};
    inner->parts.push_back(diamond);
    card->addChild(inner);
    return card;
}

rt::Element::Ptr star() {
    // Five points around a pentagon: each a convex triangle, so the fill stays exact.
    auto s = rt::make<rt::Shape>("starImg");
    const double outer = 20, inner = 8;
    std::vector<rt::Point> in;
    for (int i = 0; i < 5; ++i) {
        double a = (-90 + 72 * i + 36) * M_PI / 180;
        in.push_back({inner * std::cos(a), inner * std::sin(a)});
    }
    rt::Color gold{250, 200, 40, 255};
    rt::ShapePart core;
    core.kind = rt::ShapePart::Kind::Polygon;
    core.points = in;
    core.fill = gold;
    s->parts.push_back(core);
    for (int i = 0; i < 5; ++i) {
        double a = (-90 + 72 * i) * M_PI / 180;
        rt::ShapePart tip;
        tip.kind = rt::ShapePart::Kind::Polygon;
        tip.points = {in[static_cast<std::size_t>((i + 4) % 5)],
                      {outer * std::cos(a), outer * std::sin(a)},
                      in[static_cast<std::size_t>(i)]};
        tip.fill = gold;
        s->parts.push_back(tip);
    }
    s->mouseEnabled = false;
    return s;
}
}  // namespace

rt::Element::Ptr build(const std::string& name) {
    if (name == "card0") return back();
    if (name == "starImg") return star();
    int suit = 0, rank = 0;
    char tail = 0;
    if (std::sscanf(name.c_str(), "card_%d_%d%c", &suit, &rank, &tail) != 2) return nullptr;
    if (suit < 1 || suit > 4 || rank < 1 || rank > 13 ||
        name != "card_" + std::to_string(suit) + "_" + std::to_string(rank))
        return nullptr;
    return front(suit, rank);
}

void install(rt::ArtLibrary& art) {
    art.addGenerator(build);
}

}  // namespace card_art

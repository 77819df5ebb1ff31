/*
 * Builds card pictures on demand from their class names, through a generator registered with the
 * art library.
 */
#include "common/card_art.hpp"

#include <cmath>

#include "common/card_face.hpp"
#include "runtime/shape.hpp"

namespace card_art {

namespace {
rt::Element::Ptr front(int suit, int rank) {
    return std::make_shared<CardFace>("card_" + std::to_string(suit) + "_" + std::to_string(rank), suit, rank);
}

rt::Element::Ptr back() {
    return std::make_shared<CardFace>("card0", 0, 0);
}

rt::Element::Ptr star() {
    // Five points around a pentagon: each a convex triangle, so the fill stays exact.
    auto s = rt::make<rt::Shape>("starImg");
    // The inner points sit halfway between the outer ones, 36 degrees on, and form the core
    // pentagon.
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
        // Each tip stands on the two inner points beside it. Tip 0, at -90 degrees, uses in[4] at
        // -126 and in[0] at -54; adding 4 modulo 5 steps back one without going negative.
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
    // A result of exactly 2 means that nothing follows the rank, as a trailing character would
    // fill `tail` and give 3.
    if (std::sscanf(name.c_str(), "card_%d_%d%c", &suit, &rank, &tail) != 2) return nullptr;
    // Rebuilding the name turns away other spellings of the same numbers: "card_01_5" parses as 1
    // and 5 but is rebuilt as "card_1_5".
    if (suit < 1 || suit > 4 || rank < 1 || rank > 13 ||
        name != "card_" + std::to_string(suit) + "_" + std::to_string(rank))
        return nullptr;
    return front(suit, rank);
}

void install(rt::ArtLibrary& art) {
    art.addGenerator(build);
}

}  // namespace card_art

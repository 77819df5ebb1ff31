/*
 * Turns a stake into chips and draws them as a single vector shape on the chair. stake_chips()
 * breaks the amount down, show_stake() counts the result per denomination, and chip() appends the
 * ellipses of one chip. Each call replaces the shape left by the one before.
 */
#include "MiniGame/BlackJack/Common/stake_chips.hpp"

#include <map>

#include "runtime/shape.hpp"

namespace blackjack {

namespace {
const char* kName = "stake_chips";
constexpr double kChipW = 28, kChipH = 12, kLayer = 3.2, kStackGap = 32;
/// Stacks sit left of the first card, lower than its middle.
constexpr double kFromCardsX = -76, kFromCardsY = 52;

rt::Color chip_colour(int value) {
    switch (value) {
        case 1000: return {112, 58, 150, 255};
        case 500: return {44, 140, 76, 255};
        case 200: return {184, 40, 48, 255};
        default: return {44, 104, 178, 255};
    }
}

// Appends the dark side first and the face 2 higher, so the side shows as a rim; covered chips go
// without the inlay.
void chip(rt::Shape& s, double cx, double cy, rt::Color c, bool top) {
    rt::ShapePart side;
    side.kind = rt::ShapePart::Kind::Ellipse;
    side.box = {cx - kChipW / 2, cy - kChipH / 2 + 2, kChipW, kChipH};
    side.fill = c.mixed(rt::Color{0, 0, 0, 255}, 0.35);
    s.parts.push_back(side);
    rt::ShapePart face = side;
    face.box.y -= 2;
    face.fill = c;
    face.stroke = rt::Color{240, 236, 224, 255};
    face.strokeWidth = 1;
    s.parts.push_back(face);
    if (!top) return;
    rt::ShapePart inlay = face;
    inlay.box = {cx - kChipW / 2 + 6, cy - kChipH / 2 + 1.5, kChipW - 12, kChipH - 5};
    inlay.fill = c.mixed(rt::Color{255, 255, 255, 255}, 0.3);
    inlay.strokeWidth = 0;
    inlay.stroke = {0, 0, 0, 0};
    s.parts.push_back(inlay);
}
}  // namespace

// Takes the largest value that still fits: 1800 gives 1000, 500, 200, 100, and 250 gives 200 and
// 100. Zero or less gives no chips.
std::vector<int> stake_chips(int stake) {
    std::vector<int> out;
    for (int value : {1000, 500, 200, 100})
        while (stake >= value) {
            out.push_back(value);
            stake -= value;
        }
    if (stake > 0) out.push_back(100);
    return out;
}

void show_stake(rt::Element& chair, int stake) {
    while (rt::Element* old = chair.getChildByName(kName)) chair.removeChild(old);
    // The old chips are gone by now, so a stake of 0 clears the felt.
    rt::Element* cards = chair.getChildByName("card_mc");
    if (stake <= 0 || !cards) return;
    auto s = rt::make<rt::Shape>(kName);
    s->mouseEnabled = false;
    s->x = cards->x + kFromCardsX;
    s->y = cards->y + kFromCardsY;
    std::map<int, int, std::greater<>> stacks;
    for (int v : stake_chips(stake)) ++stacks[v];
    double x = 0;
    for (const auto& [value, count] : stacks) {
        // Each chip sits 3.2 above the last: three chips lie at 0, -3.2 and -6.4.
        for (int i = 0; i < count; ++i) chip(*s, x, -kLayer * i, chip_colour(value), i == count - 1);
        x -= kStackGap;  // further stacks to the left, away from the cards
    }
    // Takes the cards' own index, so the chips lie beneath them.
    chair.addChildAt(s, chair.childIndex(cards));
}

}  // namespace blackjack

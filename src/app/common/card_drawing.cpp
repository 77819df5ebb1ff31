/*
 * Paints card fronts and backs from polygons, ellipses and text, in a frame centred on (0, 0) that
 * runs from -35 to 35 across and -49 to 49 down. Later shapes cover earlier ones, so the order of
 * calls is part of the drawing: plate first, then the art, then the corner marks. Parts that
 * appear twice are drawn once upright and once through turned(). The colours pass through Ink,
 * which applies the caller's tint and transparency.
 */
#include "common/card_drawing.hpp"

#include <cmath>

#include "runtime/shape.hpp"

namespace card_art {

namespace {
constexpr double kW = 70, kH = 98, kCorner = 6;
constexpr rt::Point kShadow{1.4, 2.2};
const rt::Color kRed{196, 30, 42, 255};
const rt::Color kBlack{22, 22, 28, 255};
const rt::Color kPaper{252, 251, 246, 255};
const rt::Color kEdge{120, 120, 128, 255};
const rt::Color kGold{226, 176, 52, 255};
const rt::Color kBlue{34, 62, 146, 255};
const rt::Color kSkin{246, 216, 184, 255};
const rt::Color kHair{92, 58, 30, 255};
// Entry 0 is blank so that suits 1 to 4 and, below, ranks 1 to 13 index directly. Nothing checks
// the range, so callers must keep to it.
const char* kSuitGlyph[] = {"", "\xE2\x99\xA6", "\xE2\x99\xA3", "\xE2\x99\xA5", "\xE2\x99\xA0"};  // ♦ ♣ ♥ ♠
const char* kRankText[] = {"", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};

bool red(int suit) {
    return suit == 1 || suit == 3;
}

/// The same drawing turned half a circle about the card's centre (the lower half of a card).
rt::Matrix turned(const rt::Matrix& m) {
    // A card point (x, y) lands where m alone would put (-x, -y), so a corner mark at the top left
    // comes out upside down at the bottom right.
    return m * rt::Matrix::compose(0, 0, 1, 1, 180);
}

void polygon(rt::Painter& p, const rt::Matrix& m, std::vector<rt::Point> pts, rt::Color c) {
    // The points are this function's own copy, so they can be mapped in place before the fill.
    for (auto& q : pts) q = m.apply(q);
    p.fillPolygon(pts, c);
}

void ellipse(rt::Painter& p, const rt::Matrix& m, double cx, double cy, double rx, double ry, rt::Color c) {
    rt::ShapePart part;
    part.kind = rt::ShapePart::Kind::Ellipse;
    part.box = {cx - rx, cy - ry, 2 * rx, 2 * ry};
    // The ellipse is turned into outline points first, so it follows m through the same path as
    // the polygons, rotation included.
    polygon(p, m, rt::outline(part), c);
}

void text(rt::Painter& p, const rt::Matrix& m, const Ink& ink, const std::string& s, rt::Rect box, double size,
          rt::Color c, bool bold) {
    rt::TextStyle st;
    st.size = size;
    st.color = c;
    st.bold = bold;
    st.align = rt::TextAlign::Center;
    p.drawText(s, st, box, m, ink.alpha, ink.tint);
}

void plate(rt::Painter& p, const rt::Matrix& m, const Ink& ink, rt::Color fill) {
    const rt::Rect box{-kW / 2, -kH / 2, kW, kH};
    // A soft shadow down and to the right lifts the card off the cloth.
    for (const auto& [grow, a] : {std::pair{1.6, 26}, std::pair{0.6, 44}})
        p.fillRoundedRect({box.x + kShadow.x - grow, box.y + kShadow.y - grow, kW + 2 * grow, kH + 2 * grow},
                          kCorner + grow, m, ink(rt::Color{0, 0, 0, static_cast<std::uint8_t>(a)}));
    p.strokeRoundedRect(box, kCorner, 1, m, ink(kEdge));
    // Filled after the stroke, so the paper covers whatever part of the edge line falls inside the
    // box.
    p.fillRoundedRect(box, kCorner, m, ink(fill));
}

/// Rank over suit in the top-left corner; drawn again turned for the bottom-right.
void index_corner(rt::Painter& p, const rt::Matrix& m, const Ink& ink, int suit, int rank, rt::Color c) {
    // "10" is the only rank with two characters, so it is set smaller to fit the same box.
    text(p, m, ink, kRankText[rank], {-34.5, -47.5, 18, 16}, rank == 10 ? 12 : 14, ink(c), true);
    text(p, m, ink, kSuitGlyph[suit], {-34.5, -33, 18, 12}, 11, ink(c), false);
}

void pips(rt::Painter& p, const rt::Matrix& m, const Ink& ink, int suit, int rank, rt::Color c) {
    // The ace has no entry in pip_layout(); its single large mark is drawn here, larger still for
    // spades.
    if (rank == 1) {
        const double size = suit == 4 ? 46 : 38;
        text(p, m, ink, kSuitGlyph[suit], {-30, -28, 60, 56}, size, ink(c), false);
        return;
    }
    const double size = 17, half = 10;
    for (const rt::Point& at : pip_layout(rank)) {
        // Layout units become card units: x of -1, 0 or 1 gives -12.5, 0 or 12.5, and y from 0 to
        // 1 gives -31 to 31.
        const double x = 12.5 * at.x, y = -31 + 62 * at.y;
        // The small margin keeps a pip on the middle row upright even if its 0.5 is slightly off
        // through rounding.
        const bool lower = at.y > 0.5 + 1e-9;
        // A pip below the middle is the one above it turned about the card's centre.
        const rt::Matrix pm = lower ? turned(m) : m;
        // Negating the position cancels the turn's shift, so only the glyph is inverted. The
        // second pip of a two has y = 31; it is drawn at -31 in the turned frame and so lands at
        // 31, upside down.
        const double px = lower ? -x : x, py = lower ? -y : y;
        text(p, pm, ink, kSuitGlyph[suit], {px - half, py - half, 2 * half, 2 * half}, size, ink(c), false);
    }
}

/// One half of a court figure, in the upper half of the card's frame (y from -35 to 0).
void court_half(rt::Painter& p, const rt::Matrix& m, const Ink& ink, int suit, int rank) {
    // Robe and trim swap colours with the suit: red with blue trim for diamonds and hearts, blue
    // with red trim for clubs and spades.
    const rt::Color robe = red(suit) ? kRed : kBlue, trim = red(suit) ? kBlue : kRed;
    // Shoulders and robe, a band of gold down the front.
    polygon(p, m, {{-18, 0}, {18, 0}, {14, -13}, {-14, -13}}, ink(robe));
    polygon(p, m, {{-14, -13}, {14, -13}, {9, -16}, {-9, -16}}, ink(robe.mixed(rt::Color{255, 255, 255, 255}, 0.25)));
    polygon(p, m, {{-3, 0}, {3, 0}, {3, -14}, {-3, -14}}, ink(kGold));
    polygon(p, m, {{-14, -2}, {-8, -2}, {-8, -11}, {-13, -11}}, ink(trim));
    polygon(p, m, {{8, -2}, {14, -2}, {13, -11}, {8, -11}}, ink(trim));
    // Drawn before the face, which is 5.5 in half-width against 8.5 here, so 3 units of hair show
    // on either side.
    if (rank == 12) ellipse(p, m, 0, -19, 8.5, 9, ink(kHair));  // the queen's hair falls behind
    ellipse(p, m, 0, -21, 5.5, 6.5, ink(kSkin));
    ellipse(p, m, -2.1, -22, 0.8, 0.8, ink(kBlack));
    ellipse(p, m, 2.1, -22, 0.8, 0.8, ink(kBlack));
    polygon(p, m, {{-1.6, -18.3}, {1.6, -18.3}, {1.2, -17.6}, {-1.2, -17.6}}, ink(kRed));
    if (rank == 13) {
        // Beard, crown of three points and a sword.
        polygon(p, m, {{-5, -19}, {5, -19}, {3, -14.5}, {0, -13}, {-3, -14.5}}, ink(kHair.mixed(kPaper, 0.35)));
        polygon(p, m, {{-6, -26}, {6, -26}, {6, -29}, {-6, -29}}, ink(kGold));
        polygon(p, m, {{-6, -29}, {-3, -29}, {-6, -34}}, ink(kGold));
        // The middle point reaches y = -35, one unit inside the top of the frame that court()
        // draws at -36.
        polygon(p, m, {{-2, -29}, {2, -29}, {0, -35}}, ink(kGold));
        polygon(p, m, {{3, -29}, {6, -29}, {6, -34}}, ink(kGold));
        polygon(p, m, {{15, -33}, {16.4, -33}, {16.4, -3}, {15, -3}}, ink(rt::Color{150, 150, 160, 255}));
        polygon(p, m, {{12.5, -8}, {19, -8}, {19, -6.5}, {12.5, -6.5}}, ink(kGold));
    } else if (rank == 12) {
        // A low crown set with pearls, and a flower.
        polygon(p, m, {{-5, -26.5}, {5, -26.5}, {5, -29}, {-5, -29}}, ink(kGold));
        for (double x : {-4.0, 0.0, 4.0}) ellipse(p, m, x, -30.2, 1.3, 1.3, ink(kPaper));
        polygon(p, m, {{-15.6, -24}, {-14.6, -24}, {-14.6, -4}, {-15.6, -4}}, ink(rt::Color{40, 120, 60, 255}));
        ellipse(p, m, -15.1, -26, 3, 3, ink(trim));
        ellipse(p, m, -15.1, -26, 1.2, 1.2, ink(kGold));
    } else {
        // A cap with a feather, and a halberd.
        polygon(p, m, {{-7, -25}, {7, -25}, {5, -30}, {-6, -29.5}}, ink(trim));
        ellipse(p, m, 6.5, -29, 2, 4.5, ink(kGold));
        polygon(p, m, {{-16.4, -33}, {-15.2, -33}, {-15.2, -2}, {-16.4, -2}}, ink(kHair));
        polygon(p, m, {{-15.8, -34}, {-12, -30}, {-15.8, -27}}, ink(rt::Color{150, 150, 160, 255}));
    }
}

void court(rt::Painter& p, const rt::Matrix& m, const Ink& ink, int suit, int rank, rt::Color c) {
    const rt::Rect frame{-22, -36, 44, 72};
    p.strokeRoundedRect(frame, 2, 0.8, m, ink(c));
    p.fillRoundedRect(frame, 2, m, ink(rt::Color{250, 242, 218, 255}));
    // The robe ends at y = 0 in both passes, so the two halves meet along the middle without a
    // gap.
    for (const rt::Matrix& half : {m, turned(m)}) {
        court_half(p, half, ink, suit, rank);
        text(p, half, ink, kSuitGlyph[suit], {-22, -36, 11, 11}, 9, ink(c), false);
    }
    // Drawn after both halves, so this thin bar covers the seam where they meet.
    polygon(p, m, {{-22, -0.4}, {22, -0.4}, {22, 0.4}, {-22, 0.4}}, ink(c));
}
}  // namespace

rt::Color Ink::operator()(rt::Color c) const {
    // The tint is mixed in before the transparency is worked out, and an amount of zero or less
    // leaves the colour as it is.
    rt::Color out = tint.amount > 0 ? c.mixed(tint.color, tint.amount) : c;
    // Scales the colour's own alpha rather than replacing it: a shadow alpha of 44 at 0.5 becomes
    // 22. The clamp keeps the result within a byte for an `alpha` outside 0 to 1.
    out.a = static_cast<std::uint8_t>(std::lround(c.a * std::clamp(alpha, 0.0, 1.0)));
    return out;
}

// Gives pip positions as column -1, 0 or 1 and height 0 (top row) to 1 (bottom row). An ace, a
// court card or an unknown rank gets an empty list.
std::vector<rt::Point> pip_layout(int rank) {
    const double third = 1.0 / 3, sixth = 1.0 / 6;
    // Each row yields a left and a right pip, so three rows make six.
    auto sides = [](std::initializer_list<double> rows) {
        std::vector<rt::Point> out;
        for (double y : rows) out.insert(out.end(), {{-1, y}, {1, y}});
        return out;
    };
    std::vector<rt::Point> out;
    switch (rank) {
        case 2: return {{0, 0}, {0, 1}};
        case 3: return {{0, 0}, {0, 0.5}, {0, 1}};
        case 4: return sides({0, 1});
        case 5: out = sides({0, 1}), out.push_back({0, 0.5}); return out;
        case 6: return sides({0, 0.5, 1});
        // The seventh pip sits only in the upper half, so this layout, unlike the eight's, changes
        // when the card is turned.
        case 7: out = sides({0, 0.5, 1}), out.push_back({0, 0.25}); return out;
        case 8: out = sides({0, 0.5, 1}), out.insert(out.end(), {{0, 0.25}, {0, 0.75}}); return out;
        // Four rows of two make eight, and the centre pip is the ninth.
        case 9: out = sides({0, third, 2 * third, 1}), out.push_back({0, 0.5}); return out;
        case 10:
            out = sides({0, third, 2 * third, 1});
            // A sixth is halfway between the rows at 0 and a third, so each extra pip sits in the
            // middle of four others; the first lands at y = -31 + 62 / 6, about -20.7.
            out.insert(out.end(), {{0, sixth}, {0, 1 - sixth}});
            return out;
        default: return {};
    }
}

void draw_front(rt::Painter& p, const rt::Matrix& m, const Ink& ink, int suit, int rank) {
    const rt::Color c = red(suit) ? kRed : kBlack;
    plate(p, m, ink, kPaper);
    if (rank >= 11)
        court(p, m, ink, suit, rank, c);
    else
        pips(p, m, ink, suit, rank, c);
    // Both corner marks come after the art, so nothing in the middle of the card can cover them.
    index_corner(p, m, ink, suit, rank, c);
    index_corner(p, turned(m), ink, suit, rank, c);
}

void draw_back(rt::Painter& p, const rt::Matrix& m, const Ink& ink) {
    plate(p, m, ink, kPaper);
    const rt::Rect field{-30.5, -44.5, 61, 89};
    const rt::Color deep{26, 52, 124, 255}, light{58, 98, 184, 255};
    p.fillRoundedRect(field, 3.5, m, ink(deep));
    // A lattice of small diamonds, whole ones only, inside the field's gold line.
    const double step = 6.2, r = 2.4;
    // Centres stay at least 5 from the field's edge, and a diamond reaches 2.4 from its centre.
    // That leaves 2.6, just inside the gold line, which is inset by 2.5.
    for (double y = field.y + 5; y <= field.y + field.h - 5 + 1e-9; y += step / 2)
        for (double x = field.x + 5 + (std::fmod((y - field.y - 5) / (step / 2), 2.0) > 0.5 ? step / 2 : 0);
             x <= field.x + field.w - 5 + 1e-9; x += step)
            polygon(p, m, {{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}}, ink(light));
    p.strokeRoundedRect({field.x + 2.5, field.y + 2.5, field.w - 5, field.h - 5}, 2, 0.8, m, ink(kGold));
    // The medallion in the middle.
    ellipse(p, m, 0, 0, 15, 20, ink(kGold));
    // This ellipse is 1.4 smaller each way than the gold one beneath it, which leaves a gold ring
    // of that width.
    ellipse(p, m, 0, 0, 13.6, 18.6, ink(deep));
    polygon(p, m, {{0, -13}, {8, 0}, {0, 13}, {-8, 0}}, ink(kGold));
    polygon(p, m, {{0, -7}, {4.3, 0}, {0, 7}, {-4.3, 0}}, ink(kRed));
}

}  // namespace card_art

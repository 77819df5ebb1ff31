#include "common/card_face.hpp"

#include "common/card_drawing.hpp"

namespace card_art {

namespace {
constexpr double kHalfW = 35 + 1, kHalfH = 49 + 1;  // the card and its edge line
constexpr double kShadowRight = 3, kShadowDown = 4;   // the shadow beyond it
}

CardFace::CardFace(std::string name, int suit, int rank) : Element(std::move(name)), suit_(suit), rank_(rank) {
    mouseChildren = false;
}

rt::Rect CardFace::contentBounds() const {
    return {-kHalfW, -kHalfH, 2 * kHalfW, 2 * kHalfH};
}

rt::Rect CardFace::drawnBounds() const {
    return {-kHalfW, -kHalfH, 2 * kHalfW + kShadowRight, 2 * kHalfH + kShadowDown};
}

void CardFace::draw(rt::Painter& p, const rt::Matrix& m, double alpha, const rt::Tint& tint) const {
    Ink ink{alpha, tint};
    if (suit_ == 0)
        draw_back(p, m, ink);
    else
        draw_front(p, m, ink, suit_, rank_);
}

void CardFace::paint(rt::Painter& p, const rt::Matrix& m, double alpha, const rt::Tint& tint) const {
    if (alpha < 1) {
        // A fading card is drawn part by part: a copy would not fade the parts it overlaps alike.
        draw(p, m, alpha, tint);
        return;
    }
    // Everything a card draws is opaque over its opaque plate, or its black shadow (which a
    // copy blends just as drawing it would), so its picture can be kept.
    std::string key = "card|" + std::to_string(suit_) + "|" + std::to_string(rank_);
    if (tint.amount > 0)
        key += "|" + std::to_string(tint.amount) + "," + std::to_string(tint.color.r) + "," +
               std::to_string(tint.color.g) + "," + std::to_string(tint.color.b);
    p.drawCached(key, drawnBounds(), m, [&] { draw(p, m, alpha, tint); });
}

}  // namespace card_art

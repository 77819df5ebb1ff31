#pragma once
// One card picture (a front or the back) drawn by code in vector form, so it is sharp at any
// window size: its pixels are made for the output's own scale, once, and copied from there
// while the card stays put.

#include "runtime/element.hpp"

namespace card_art {

class CardFace : public rt::Element {
public:
    /// `suit` 1-4 and `rank` 1-13 for a front; suit 0 for the back.
    CardFace(std::string name, int suit, int rank);
    int suit() const { return suit_; }
    int rank() const { return rank_; }
    /// The card itself (what a tap finds), without its shadow.
    rt::Rect contentBounds() const override;

protected:
    void paint(rt::Painter& p, const rt::Matrix& m, double alpha, const rt::Tint& tint) const override;

private:
    /// The card with its shadow.
    rt::Rect drawnBounds() const;
    void draw(rt::Painter& p, const rt::Matrix& m, double alpha, const rt::Tint& tint) const;
    int suit_, rank_;
};

}  // namespace card_art

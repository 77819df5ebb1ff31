#pragma once
// One solitaire card: its art, suit and rank, the list it lies in and where its move ends.

#include <string>

#include "runtime/art_library.hpp"
#include "runtime/element.hpp"

class CardBase : public rt::Element {
public:
    /// `type` is the art name "card_<suit>_<rank>"; any other name makes a card not known yet,
    /// whose front is a back until `becomes` tells what it is.
    CardBase(const std::string& type, const rt::ArtLibrary& art);
    /// The card not known yet is told what it is: its name, suit, rank and front become those
    /// of `type`, the face it shows stays.
    void becomes(const std::string& type);
    bool known() const { return cardNumber != 0; }

    std::string type;
    int cardSet = 0;     ///< 1 diamonds, 2 clubs, 3 hearts, 4 spades
    int cardNumber = 0;  ///< 1 ace .. 13 king
    std::string curPosArrName;
    double finalPosX = 0, finalPosY = 0;

    bool isStarCard() const { return star_ != nullptr && star_->visible; }
    /// Marks the card with the star (shown over the top-left corner of its back).
    void setStarCard(bool on);

    /// Shows the front (true) or the back; the current view changes at once. Animated, the
    /// visible face turns edge-on and the other turns flat (0.1 s each); a card facing up
    /// takes pointer input once the turn is done, one facing down stops at once.
    void cardState(bool faceUp, bool animate);
    /// True from the moment a turn to the front starts.
    bool isOpen() const { return view_ == "front"; }
    const std::string& currentView() const { return view_; }

    /// Whether the table lets this card take taps while it faces up (the waste's covered
    /// cards do not). A turn that ends face-up respects it.
    void allowInput(bool on) {
        inputAllowed_ = on;
        mouseEnabled = on && isOpen() && !turning_;
    }

    /// Suits 1 and 3 are red, 2 and 4 black.
    bool oppositeColour(const CardBase& other) const {
        int d = cardSet > other.cardSet ? cardSet - other.cardSet : other.cardSet - cardSet;
        return d == 1 || d == 3;
    }

private:
    const rt::ArtLibrary& art_;
    rt::Element::Ptr back_, front_;
    rt::Element* star_ = nullptr;
    std::string view_;
    bool inputAllowed_ = true;
    bool turning_ = false;
};

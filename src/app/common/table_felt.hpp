#pragma once
// The cloth of the tables: felt with a fine grain, lit from above (lighter in the middle,
// darker towards the edges), framed by a rail. Made by code as one picture per kind and
// colour, and drawn as a picture, so the grain costs nothing per frame.

#include <memory>

#include "runtime/art_library.hpp"
#include "runtime/element.hpp"

namespace table_felt {

/// How the cloth is framed.
enum class Frame {
    None,   ///< cloth to the edges (the lobby)
    Rail,   ///< a wooden rail along the stage's edges (solitaire, Andar Bahar)
    Oval,   ///< an oval table with a padded rail, the room around it (blackjack)
};

/// The cloth's picture as an encoded image of `w` x `h` pixels.
rt::Bytes picture(rt::Color cloth, Frame frame, int w, int h);

class TableFelt : public rt::Element {
public:
    TableFelt(std::string name, rt::Color cloth, Frame frame, double w, double h);
    rt::Rect contentBounds() const override { return {0, 0, width_, height_}; }

protected:
    void paint(rt::Painter& p, const rt::Matrix& m, double alpha, const rt::Tint& tint) const override;

private:
    double width_, height_;
    std::string key_;
    std::shared_ptr<const rt::Bytes> bytes_;
};

/// Builds "felt_cloth_RRGGBB", "felt_rail_RRGGBB" and "felt_oval_RRGGBB" (stage-sized); null
/// for other names.
rt::Element::Ptr build(const std::string& class_name);

/// Adds the generator for the cloths to `art`.
void install(rt::ArtLibrary& art);

}  // namespace table_felt

#pragma once
// Card pictures drawn from their class names: "card_<suit>_<rank>" fronts (suit 1 diamonds,
// 2 clubs, 3 hearts, 4 spades), the back "card0" and the star mark "starImg".

#include "runtime/art_library.hpp"

namespace card_art {

inline constexpr double kWidth = 70;
inline constexpr double kHeight = 98;

/// Adds the generator for card fronts, the back and the star to `art`.
void install(rt::ArtLibrary& art);

/// The picture for one class name, centred on (0, 0); null for a name that is no card art.
rt::Element::Ptr build(const std::string& class_name);

}  // namespace card_art

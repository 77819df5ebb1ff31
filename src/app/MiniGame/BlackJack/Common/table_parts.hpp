#pragma once
// Finding the parts of the blackjack table art by name: the table, the player's chair and the
// root clip's own elements. Every lookup gives null when the art is gone (the player left).

#include <string>

#include "runtime/element.hpp"
#include "runtime/text_field.hpp"

namespace blackjack {

/// Globe.self.table_obj, or null.
rt::Element* table();
/// A direct or nested part of the table (`Bet_Amount.plus_mc`).
rt::Element* part(const std::string& path);
/// `chair_<seat>` of the player's seat (GameVars.self.user_seat_no).
rt::Element* chair();
/// A part of the player's chair.
rt::Element* chairPart(const std::string& name);
/// An element of the root clip (`block_mc`, `Coin_alert`).
rt::Element* stagePart(const std::string& path);
/// Writes `text` into a text field, when it is one.
void setText(rt::Element* field, const std::string& text);
void show(rt::Element* e, bool on);

}  // namespace blackjack

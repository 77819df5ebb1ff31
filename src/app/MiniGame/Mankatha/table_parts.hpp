#pragma once
// Finding the Andar Bahar table's parts by name in its downloaded art (Globe.self.manga) and
// on the main stage.

#include <string>

#include "common/Globe.hpp"
#include "common/coin_count.hpp"
#include "runtime/text_field.hpp"

namespace table_parts {

/// A part of the table art by dotted path; null when the art has none.
inline rt::Element* part(const std::string& path) {
    rt::Element* art = Globe::self().manga;
    return art ? art->findPath(path) : nullptr;
}
/// A part of the main stage (the root clip) by dotted path.
inline rt::Element* stage_part(const std::string& path) {
    rt::Clip* root = Globe::self().realStage;
    return root ? root->findPath(path) : nullptr;
}
inline void set_text(rt::Element* e, const std::string& text) {
    if (auto* t = dynamic_cast<rt::TextField*>(e)) t->text = text;
}
inline std::string text_of(rt::Element* e) {
    auto* t = dynamic_cast<rt::TextField*>(e);
    return t ? t->text : std::string();
}
inline void set_visible(rt::Element* e, bool on) {
    if (e) e->visible = on;
}
/// The player's coins in the top bar and beside Deal.
inline void show_balance() {
    coin_count::show(part("topHud_mc.coin_txt"), Globe::self().user_coins);
    coin_count::show(part("balance_txt"), Globe::self().user_coins, "COINS ");
}

}  // namespace table_parts

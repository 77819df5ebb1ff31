/*
 * Resolves names to display objects afresh on each call, starting from the table or the root clip
 * that Globe holds, and passes a null on instead of following it. setText() and show() accept that
 * null, so a lookup can be handed straight to them.
 */
#include "MiniGame/BlackJack/Common/table_parts.hpp"

#include "MiniGame/BlackJack/Common/GameVars.hpp"
#include "common/Globe.hpp"

namespace blackjack {

rt::Element* table() {
    return Globe::self().table_obj;
}

rt::Element* part(const std::string& path) {
    rt::Element* t = table();
    return t ? t->findPath(path) : nullptr;
}

rt::Element* chair() {
    return part("chair_" + std::to_string(GameVars::self().user_seat_no));
}

rt::Element* chairPart(const std::string& name) {
    rt::Element* c = chair();
    return c ? c->getChildByName(name) : nullptr;
}

rt::Element* stagePart(const std::string& path) {
    rt::Clip* root = Globe::self().realStage;
    return root ? root->findPath(path) : nullptr;
}

void setText(rt::Element* field, const std::string& text) {
    if (auto* t = dynamic_cast<rt::TextField*>(field)) t->text = text;
}

void show(rt::Element* e, bool on) {
    if (e) e->visible = on;
}

}  // namespace blackjack

#include "MiniGame/Mankatha/winning_card.hpp"

#include "common/Globe.hpp"
#include "common/table_motion.hpp"

namespace mankatha {

void show_winning_card(rt::Element& card, bool won) {
    rt::Element* glow = table_motion::glow(card, 4);
    if (glow) Globe::self().cardArray.push_back(glow);
    if (!won) return;
    // Over the whole table, so the stars pass over the rows and the stakes alike.
    rt::Element* layer = card.parent();
    while (layer && layer->parent() && layer->parent()->parent()) layer = layer->parent();
    if (!layer) return;
    rt::Rect b = card.getBounds();
    table_motion::burst(*layer, {b.x + b.w / 2, b.y + b.h / 2});
}

}  // namespace mankatha

#include "MiniGame/BlackJack/Common/CardBase.hpp"

#include "MiniGame/BlackJack/Common/table_parts.hpp"
#include "common/Globe.hpp"
#include "runtime/bitmap.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

namespace blackjack {

namespace {
constexpr double kStep = 30;
}  // namespace

void draw_into(rt::Element* holder, const std::vector<std::string>& cards, double scale) {
    rt::Clip* root = Globe::self().realStage;
    if (!holder || !root || !root->runtime()) return;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        rt::Element::Ptr pic = root->runtime()->art().build(cards[i]);
        if (!pic) {
            rt::log::debug("blackjack: no card art " + cards[i]);
            continue;
        }
        if (auto* bmp = dynamic_cast<rt::Bitmap*>(pic.get())) bmp->smoothing = true;
        pic->x = kStep * static_cast<double>(i);
        pic->y = 0;
        pic->scaleX = pic->scaleY = scale;
        holder->addChild(pic);
    }
}

void CardBase::attach_cards(const std::vector<std::string>& cardArray, const std::string& type) {
    if (type == "user")
        draw_into(chairPart("card_mc"), cardArray, 1);
    else if (type == "delear")
        draw_into(part("banker_mc"), cardArray, 0.6);
}

void CardBase::split_attach(const std::vector<std::string>& cardArray) {
    draw_into(chairPart("splitCards_mc"), cardArray, 0.5);
}

void empty_holder(const std::string& which) {
    clear_cards(which == "banker_mc" ? part("banker_mc") : chairPart(which));
}

void clear_cards(rt::Element* holder) {
    if (!holder) return;
    while (holder->numChildren()) holder->removeChild(holder->children().back().get());
}

}  // namespace blackjack

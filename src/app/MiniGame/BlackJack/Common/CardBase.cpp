#include "MiniGame/BlackJack/Common/CardBase.hpp"

#include "MiniGame/BlackJack/Common/table_parts.hpp"
#include "common/Globe.hpp"
#include "common/table_motion.hpp"
#include "runtime/bitmap.hpp"
#include "runtime/clip.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

namespace blackjack {

namespace {
constexpr double kStep = 30;
constexpr double kDealStagger = 0.14;
const char* kCloseCard = "close_card";
/// Where the shoe deals from, on the stage (the shoe's art when the table has it).
constexpr rt::Point kShoe{700, 70};

rt::Point shoe() {
    rt::Element* s = part("shoe_mc");
    return s ? s->localToGlobal({0, 0}) : kShoe;
}

/// The cards a holder showed when it was last drawn: what is new since then is dealt in a
/// flight from the shoe, and the dealer's closed card that became a face is turned over.
std::shared_ptr<std::vector<std::string>> shown_before(rt::Element& holder) {
    auto shown = std::static_pointer_cast<std::vector<std::string>>(holder.held("dealt_cards"));
    if (!shown) {
        shown = std::make_shared<std::vector<std::string>>();
        holder.hold("dealt_cards", shown);
    }
    return shown;
}

void draw_into(rt::Element* holder, const std::vector<std::string>& cards, double scale) {
    rt::Clip* root = Globe::self().realStage;
    if (!holder || !root || !root->runtime()) return;
    rt::ArtLibrary& art = root->runtime()->art();
    auto before = shown_before(*holder);
    std::size_t same = 0;
    while (same < cards.size() && same < before->size() && (*before)[same] == cards[same]) ++same;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        rt::Element::Ptr pic = art.build(cards[i]);
        if (!pic) {
            rt::log::debug("blackjack: no card art " + cards[i]);
            continue;
        }
        if (auto* bmp = dynamic_cast<rt::Bitmap*>(pic.get())) bmp->smoothing = true;
        pic->x = kStep * static_cast<double>(i);
        pic->y = 0;
        pic->scaleX = pic->scaleY = scale;
        holder->addChild(pic);
        if (i < same) continue;
        rt::Element& owner = table() ? *table() : static_cast<rt::Element&>(*root);
        double delay = table_motion::next_deal_delay(owner, kDealStagger);
        if (i < before->size() && (*before)[i] == kCloseCard)
            table_motion::turn_over(*pic, art.build(kCloseCard), delay);
        else
            table_motion::fly_in(*pic, shoe(), delay);
    }
    *before = cards;
}
}  // namespace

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
    rt::Element* h = which == "banker_mc" ? part("banker_mc") : chairPart(which);
    if (!h) return;
    while (h->numChildren()) h->removeChild(h->children().back().get());
}

void clear_hands() {
    for (const char* which : {"banker_mc", "card_mc", "splitCards_mc"}) {
        empty_holder(which);
        rt::Element* h = which == std::string("banker_mc") ? part(which) : chairPart(which);
        if (h) h->hold("dealt_cards", nullptr);
    }
    if (rt::Element* c = chair()) table_motion::clear_glows(*c);
}

}  // namespace blackjack

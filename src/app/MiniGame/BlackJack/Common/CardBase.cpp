#include "MiniGame/BlackJack/Common/CardBase.hpp"

#include <algorithm>
#include <tuple>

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

/// A card dealt anew, waiting for its place in the deal's order.
struct Pending {
    std::weak_ptr<rt::Element> card;
    rt::Element::Ptr back;  ///< the closed card it turns from, if it was one
    std::size_t round;      ///< its place in its hand: first cards before second ones
    int seat;               ///< seats in order, the dealer last
};
using PendingDeal = std::vector<Pending>;

/// The seat a holder belongs to: its chair's number, the dealer after every seat.
int seat_of(const rt::Element& holder) {
    const rt::Element* chair = holder.parent();
    if (chair && chair->name.rfind("chair_", 0) == 0) return rt::to_int(rt::Value(chair->name.substr(6)));
    return 99;
}

/// Starts the flights handed out since the last call, as a dealer deals: a card to each seat
/// in turn and then the dealer, and round again, however the hands' answers arrived.
void deal_in_turn(rt::Element& owner) {
    auto pending = std::static_pointer_cast<PendingDeal>(owner.held("pending_deal"));
    owner.hold("pending_deal", nullptr);
    if (!pending) return;
    std::stable_sort(pending->begin(), pending->end(),
                     [](const Pending& a, const Pending& b) { return std::tie(a.round, a.seat) < std::tie(b.round, b.seat); });
    for (Pending& p : *pending) {
        auto card = p.card.lock();
        if (!card || !card->parent()) continue;
        double delay = table_motion::next_deal_delay(owner, kDealStagger);
        if (p.back) {
            card->alpha = 1;
            table_motion::turn_over(*card, p.back, delay);
        } else {
            table_motion::fly_in(*card, shoe(), delay);
        }
    }
}

/// Holds `card` back (unseen) until the cards dealt with it are known, then deals them in turn.
void deal_later(rt::Element& owner, rt::Runtime& rt, const rt::Element::Ptr& card, rt::Element::Ptr back,
                std::size_t round, int seat) {
    auto pending = std::static_pointer_cast<PendingDeal>(owner.held("pending_deal"));
    if (!pending) {
        pending = std::make_shared<PendingDeal>();
        owner.hold("pending_deal", pending);
        std::weak_ptr<rt::Element> weak = owner.shared_from_this();
        rt.delayedCall(0, [weak] {
            if (auto o = weak.lock()) deal_in_turn(*o);
        });
    }
    card->alpha = 0;
    pending->push_back({card, std::move(back), round, seat});
}
}  // namespace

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
        const bool closed = i < before->size() && (*before)[i] == kCloseCard;
        deal_later(owner, *root->runtime(), pic, closed ? art.build(kCloseCard) : nullptr, i, seat_of(*holder));
    }
    *before = cards;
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

void clear_hands() {
    for (const char* which : {"banker_mc", "card_mc", "splitCards_mc"}) {
        empty_holder(which);
        rt::Element* h = which == std::string("banker_mc") ? part(which) : chairPart(which);
        if (h) h->hold("dealt_cards", nullptr);
    }
    if (rt::Element* c = chair()) table_motion::clear_glows(*c);
}

}  // namespace blackjack

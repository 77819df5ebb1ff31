/*
 * Turns the room server's user and room variables into drawn hands and totals. read_player() takes
 * the one reading that the player's methods share, and gives nothing unless both variables are
 * there, so a partial update leaves the table as it was. After a split, cards belong to a hand by
 * split_holder: 1 goes with card_weight_A, 2 with card_weight_B. The holders are emptied before
 * new cards are attached, except in card_splitter(), which leaves the drawing to its caller.
 */
#include "MiniGame/BlackJack/Common/variable_spliter.hpp"

#include "MiniGame/BlackJack/Common/table_parts.hpp"
#include "common/Globe.hpp"
#include "common/RoomLink.hpp"

namespace blackjack {

namespace {
// user_record() copies just these keys, so a new server field has to be added here before
// record_flag() or total() can see it.
const char* kUserKeys[] = {"surrender", "seat_no",      "my_bet", "winner", "card_weight_A",  "card_weight_B",
                           "bust_A",    "bust_B",       "stand_A", "stand_B", "split",         "split_executed",
                           "winner_A",  "push_A",       "winner_B", "push_B", "insurance"};

std::string total(const rt::Record& r, const char* key) {
    return std::to_string(rt::to_int(r.get(key)));
}

/// The player's variables, or nothing when the link or a variable is missing.
struct Reading {
    rt::Record user;
    // Points into the list held by the user's variable, so a Reading is for use at once and not
    // for keeping; user is a record of its own.
    const rt::List* cards = nullptr;
};
std::optional<Reading> read_player(bool lookUp) {
    auto& link = Globe::self().Global_Link;
    if (!link) return std::nullopt;
    // Without lookUp the reading relies on the link_user that the link already holds.
    if (lookUp && Globe::self().userName) link->link_user = link->link_client().getUserByName(*Globe::self().userName);
    if (!link->link_user) return std::nullopt;
    const rt::Value& details = link->link_user->getVariable("user_game_details");
    const rt::Value& cards = link->link_user->getVariable("user_cards");
    if (!details.is_record() || !cards.is_list()) return std::nullopt;
    return Reading{user_record(details), &cards.as_list()};
}

void clear_player_holders() {
    empty_holder("card_mc");
    empty_holder("splitCards_mc");
}

}  // namespace

bool record_flag(const rt::Record& r, const char* key) {
    const rt::Value& v = r.get(key);
    return v.is_bool() ? v.as_bool() : rt::to_int(v) != 0;
}

std::vector<std::string> holder_cards(const rt::List& cards, int holder) {
    std::vector<std::string> out;
    for (const auto& c : cards)
        if (rt::to_int(c["split_holder"]) == holder) out.push_back(card_art_name(c));
    return out;
}

rt::Record user_record(const rt::Value& details) {
    rt::Record r;
    for (const char* k : kUserKeys) r.set(k, details[k]);
    return r;
}

std::string card_art_name(const rt::Value& card) {
    return rt::to_text(card["card_flower"]) + "_" + std::to_string(rt::to_int(card["card_value"]));
}

rt::Record variable_spliter::split_user_variables() {
    auto p = read_player(true);
    if (!p) return {};
    const rt::Record& u = p->user;
    std::vector<std::string> active, other;
    if (!record_flag(u, "split_executed")) {
        for (const auto& c : *p->cards) active.push_back(card_art_name(c));
        setText(chairPart("value_txt"), total(u, "card_weight_A"));
    } else {
        // Hand A stays in front until it stands or busts; then hand B takes the large holder and
        // the totals change places. With A standing on 18 and B at 12, value_txt shows 12 and
        // cardweight_txt 18.
        bool aInPlay = !record_flag(u, "stand_A") && !record_flag(u, "bust_A");
        active = holder_cards(*p->cards, aInPlay ? 1 : 2);
        other = holder_cards(*p->cards, aInPlay ? 2 : 1);
        setText(chairPart("value_txt"), total(u, aInPlay ? "card_weight_A" : "card_weight_B"));
        setText(chairPart("cardweight_txt"), total(u, aInPlay ? "card_weight_B" : "card_weight_A"));
    }
    // Sent before the holders are emptied, so listeners run ahead of the redraw. A bust of hand A
    // after a split is not announced, as hand B is still to be played.
    if (!record_flag(u, "split_executed") && record_flag(u, "bust_A")) {
        rt::Event e(USER_BUSTED);
        dispatchEvent(e);
    }
    clear_player_holders();
    cards_.attach_cards(active, "user");
    cards_.split_attach(other);
    return u;
}

void variable_spliter::split_room_variables() {
    auto& link = Globe::self().Global_Link;
    if (!link || !link->link_Room) return;
    const rt::Value& banker = link->link_Room->getVariable("banker_card");
    const rt::Value& activity = link->link_Room->getVariable("delearActivity");
    if (!banker.is_list() || !activity.is_record()) return;
    setText(part("dealer_txt"), std::to_string(rt::to_int(activity["total_weight"])));
    std::vector<std::string> names;
    for (const auto& c : banker.as_list()) names.push_back(card_art_name(c));
    if (names.size() == 1) names.push_back("close_card");
    empty_holder("banker_mc");
    cards_.attach_cards(names, "delear");
}

rt::Record variable_spliter::card_splitter() {
    auto p = read_player(false);
    if (!p) return {};
    rt::Record u = p->user;
    setText(chairPart("value_txt"), total(u, "card_weight_A"));
    // Builds a list of its own from the named keys, so the returned record does not lean on the
    // pointer in the Reading.
    rt::List cards;
    for (const auto& c : *p->cards) {
        rt::Record card;
        for (const char* k : {"card_value", "card_flower", "card_key", "card_weight", "flower_value", "split_holder"})
            card.set(k, c[k]);
        cards.push_back(card);
    }
    u.set("userCards", cards);
    return u;
}

// Does not look at stand_A or bust_A: the caller decides when hand B's turn has come.
void variable_spliter::change_value() {
    auto p = read_player(false);
    if (!p) return;
    setText(chairPart("value_txt"), total(p->user, "card_weight_B"));
    setText(chairPart("cardweight_txt"), total(p->user, "card_weight_A"));
    clear_player_holders();
    cards_.attach_cards(holder_cards(*p->cards, 2), "user");
    cards_.split_attach(holder_cards(*p->cards, 1));
}

}  // namespace blackjack

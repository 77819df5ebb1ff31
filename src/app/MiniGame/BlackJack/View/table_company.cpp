/*
 * Draws what the rest of the table is doing: the other members' seats, cards and stakes, the
 * betting countdown and the line of house rules. A change in the user list redraws the seats from
 * the members' variables, with nothing about them kept between passes. A change in the room
 * variables updates the countdown and the rules. The player's own seat is skipped throughout, so
 * setMySeat has to name it before its chair is left alone. Between room updates a one-second timer
 * carries the countdown by itself.
 */
#include "MiniGame/BlackJack/View/table_company.hpp"

#include <cmath>

#include "MiniGame/BlackJack/Common/CardBase.hpp"
#include "MiniGame/BlackJack/Common/stake_chips.hpp"
#include "MiniGame/BlackJack/Common/table_parts.hpp"
#include "MiniGame/BlackJack/Common/variable_spliter.hpp"
#include "common/Globe.hpp"
#include "common/RoomLink.hpp"
#include "rules/payouts.hpp"
#include "runtime/runtime.hpp"

namespace blackjack {

namespace {
// Seats run from 0 to 4, matching the chair_ and seat_ element names and the array in redraw.
constexpr int kSeats = 5;
const char* kOwnControls[] = {"max_mc", "hit_mc", "stand_mc", "double_mc", "split_mc", "surrender_mc", "stake_txt"};

// Null until the room link exists, so callers check it before use.
rooms::RoomClient* client() {
    auto& link = Globe::self().Global_Link;
    return link ? &link->link_client() : nullptr;
}

rt::Element* chairOf(int seat) {
    return part("chair_" + std::to_string(seat));
}

rt::Element* inChair(int seat, const char* name) {
    rt::Element* c = chairOf(seat);
    return c ? c->getChildByName(name) : nullptr;
}

/// The seat a member's variables hold, or -1.
int seatOf(const rooms::User& u) {
    const rt::Value& details = u.getVariable("user_game_details");
    if (!details.is_record() || !details["seat_no"].is_number()) return -1;
    return rt::to_int(details["seat_no"]);
}
}  // namespace

// Subscribes only if a client exists at this moment. The client is remembered weakly, so this
// object does not keep it alive.
TableCompany::TableCompany(std::string me) : me_(std::move(me)) {
    if (rooms::RoomClient* c = client()) {
        c->addEventListener(rooms::RoomClient::USERS_CHANGE, this, &TableCompany::onUsers);
        c->addEventListener(rooms::RoomClient::ROOM_VARIABLES_CHANGE, this, &TableCompany::onRoomVariables);
        listened_ = c->weak_from_this();
    }
}

// Detaches from the client subscribed to at construction, not from whichever one client() would
// give now. If that client is already gone, the lock fails and there is nothing to detach.
TableCompany::~TableCompany() {
    if (tick_) tick_->stop();
    if (auto c = listened_.lock()) c->detachAll(this);
}

void TableCompany::setMySeat(int seat) {
    mySeat_ = seat;
    redraw();
}

// Reads the live user list, so the answer can change between calls. The player's own entry does
// not count as taking a seat, and without a client no seat is taken.
bool TableCompany::taken(int seat) const {
    rooms::RoomClient* c = client();
    if (!c) return false;
    for (const auto& u : c->getUserList())
        if (u->name != me_ && seatOf(*u) == seat) return true;
    return false;
}

void TableCompany::onUsers(rt::Event&) {
    redraw();
}

void TableCompany::redraw() {
    rooms::RoomClient* c = client();
    if (!c || !table()) return;
    // These pointers are borrowed from the user list for this pass only. A seat left null is drawn
    // as empty, members with no seat (-1) are dropped by the range check, and if two members claim
    // one seat the later in the list is drawn.
    const rooms::User* at[kSeats] = {};
    for (const auto& u : c->getUserList()) {
        int seat = seatOf(*u);
        if (u->name != me_ && seat >= 0 && seat < kSeats) at[seat] = u.get();
    }
    for (int seat = 0; seat < kSeats; ++seat) drawSeat(seat, at[seat]);
    showRules();
}

void TableCompany::drawSeat(int seat, const rooms::User* who) {
    if (seat == mySeat_) return;
    // The seat button: while the player chooses, a held seat says so and takes no tap.
    if (rt::Element* button = part("seat_" + std::to_string(seat))) {
        button->mouseEnabled = who == nullptr;
        button->alpha = who ? 0.6 : 1;  // shown as out of use, the holder's name over it
        setText(button->findDescendant("sit_txt"), who ? "TAKEN" : "SIT");
    }
    rt::Element* chair = chairOf(seat);
    if (!chair) return;
    // Cards are cleared before anything else, so a redraw does not add to the old ones and a seat
    // whose holder left ends up bare.
    for (const char* holder : {"card_mc", "splitCards_mc"}) clear_cards(inChair(seat, holder));
    chair->visible = who != nullptr;
    if (!who) {
        show_stake(*chair, 0);
        return;
    }
    for (const char* name : kOwnControls) show(inChair(seat, name), false);
    rt::Record u = user_record(who->getVariable("user_game_details"));
    const rt::Value& cards = who->getVariable("user_cards");
    bool dealt = cards.is_list() && !cards.as_list().empty();
    int stake = rt::to_int(u.get("my_bet"));
    setText(inChair(seat, "coins_lbl"), who->name);
    setText(inChair(seat, "coins_txt"), stake > 0 ? "BET " + Globe::coinsText(stake) : "no bet yet");
    show_stake(*chair, stake);  // every seat's stake lies on the felt as chips, not only one's own
    for (const char* name : {"value_txt", "value_Hud"}) show(inChair(seat, name), dealt);
    setText(inChair(seat, "value_txt"), std::to_string(rt::to_int(u.get("card_weight_A"))));
    bool split = record_flag(u, "split_executed");
    for (const char* name : {"cardweight_txt", "split_hud"}) show(inChair(seat, name), dealt && split);
    setText(inChair(seat, "cardweight_txt"), std::to_string(rt::to_int(u.get("card_weight_B"))));
    // A split seat is bust only when both hands are: with bust_A set and bust_B not, the second
    // hand is still in play and no BUST appears.
    bool bust = record_flag(u, "bust_A") && (!split || record_flag(u, "bust_B"));
    setText(inChair(seat, "bust_txt"), "BUST");
    show(inChair(seat, "bust_txt"), dealt && bust);
    if (!dealt) return;
    if (split) {
        // Both hands come out of the one user_cards list, picked by holder number: 1 goes to
        // card_mc and 2 to splitCards_mc.
        draw_into(inChair(seat, "card_mc"), holder_cards(cards.as_list(), 1), 1);
        draw_into(inChair(seat, "splitCards_mc"), holder_cards(cards.as_list(), 2), 0.5);
    } else {
        std::vector<std::string> names;
        for (const auto& card : cards.as_list()) names.push_back(card_art_name(card));
        draw_into(inChair(seat, "card_mc"), names, 1);
    }
}

void TableCompany::onRoomVariables(rt::Event&) {
    bettingChanged();
    showRules();
}

// A ratio of 3 and 2 gives "BLACKJACK PAYS 3 TO 2" before the dealer rule, while equal parts such
// as 1 and 1 give the even money wording. Text that does not parse leaves the dealer rule alone.
std::string felt_rules_text(const std::string& blackjack_pays) {
    const std::string dealer = "DEALER STANDS ON ALL 17S";
    auto ratio = rules::parse_ratio(blackjack_pays);
    if (!ratio) return dealer;
    if (ratio->num == ratio->den) return "EVERY WIN PAYS EVEN MONEY · " + dealer;
    return "BLACKJACK PAYS " + std::to_string(ratio->num) + " TO " + std::to_string(ratio->den) + " · " + dealer;
}

void TableCompany::showRules() {
    auto& link = Globe::self().Global_Link;
    if (!link || !link->link_Room) return;
    const rt::Value& pays = link->link_Room->getVariable("blackjack_pays");
    setText(part("rules_txt"), felt_rules_text(pays.is_string() ? pays.as_string() : std::string()));
}

void TableCompany::bettingChanged() {
    auto& link = Globe::self().Global_Link;
    if (!link || !link->link_Room) return;
    const rt::Value& betting = link->link_Room->getVariable("betting");
    // A missing record or an open value that is not a bool counts as closed.
    bool open = betting.is_record() && betting["open"].is_bool() && betting["open"].as_bool();
    if (!open) {
        if (tick_) tick_->stop();
        secondsLeft_ = 0;
        showCountdown();
        return;
    }
    // Room variables can change for other reasons while bets are open. Returning here keeps such a
    // change from restarting the count, so ms_left is read only when a countdown starts.
    if (tick_ && tick_->running()) return;  // the window already counting
    rt::Clip* root = Globe::self().realStage;
    if (!root || !root->runtime()) return;
    // Rounds up, so 14200 ms shows as 15 and the last part of a second still shows as 1, not 0.
    secondsLeft_ = static_cast<int>(std::ceil(rt::to_real(betting["ms_left"]) / 1000.0));
    tick_ = std::make_unique<rt::Timer>(root->runtime()->scheduler(), 1000);
    tick_->addEventListener(rt::TIMER, this, &TableCompany::onTick);
    tick_->start();
    showCountdown();
}

void TableCompany::onTick(rt::Event&) {
    if (secondsLeft_ > 0) --secondsLeft_;
    // Stopping at zero also lets the running check in bettingChanged pass, so the next window can
    // start its own count.
    if (secondsLeft_ == 0 && tick_) tick_->stop();
    showCountdown();
}

void TableCompany::showCountdown() {
    rt::Element* text = part("countdown_txt");
    setText(text, "Bets close in " + std::to_string(secondsLeft_) + " s");
    show(text, secondsLeft_ > 0);
}

}  // namespace blackjack

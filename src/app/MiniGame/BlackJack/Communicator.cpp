/*
 * Carries the table's talk with the room server in both directions. Outgoing calls pass through
 * request(), which fills one shape of record and sends it over the global link. Answers arrive on
 * the app bus in onBus(), which matches their cmd against kAnswers and dispatches the paired
 * event. listening_ lets the closing message and the destructor both call stopListening(), with
 * the listeners removed just once.
 */
#include "MiniGame/BlackJack/Communicator.hpp"

#include "MiniGame/BlackJack/Common/GameVars.hpp"
#include "MiniGame/BlackJack/Common/table_parts.hpp"
#include "common/Globe.hpp"
#include "common/RoomLink.hpp"

namespace blackjack {

namespace {
struct Answer {
    const char* cmd;
    const std::string* event;
};
// A cmd without a row here is dropped silently by onBus(), so a new answer needs both its constant
// and its row.
const Answer kAnswers[] = {
    {"Game_cards_thrown", &Communicator::GAME_CARD_THROW},   {"extra_game_card", &Communicator::EXTRA_GAME_CARD},
    {"get_dealer_cards", &Communicator::GET_DEALER_CARD},    {"show_game_result", &Communicator::SHOW_GAME_RESULT},
    {"split_completed", &Communicator::SPLIT_COMPLETED},     {"change_holder_value", &Communicator::CHANGE_HOLDER_VAL},
    {"surrender_completed", &Communicator::SURRENDER_GAME}, {"insurance_accepted", &Communicator::INSURANCE_OPTION},
    {"bet_refused", &Communicator::BET_REFUSED},             {"stake_refused", &Communicator::STAKE_REFUSED},
    {"seat_taken", &Communicator::SEAT_TAKEN},
};
}  // namespace

void Communicator::listen() {
    Globe& g = Globe::self();
    // shared_from_this() throws unless a shared_ptr already owns the object, which is why this is
    // not done in the constructor.
    g.custom_dispatcher.addWeakEventListener(DataEvent::DATA_RECEIVED, shared_from_this(), &Communicator::onBus);
    // This listener is held by plain pointer, so it has to be removed before the object dies; the
    // destructor sees to that.
    if (g.Global_Link) g.Global_Link->addEventListener(RoomLink::LINK_GAME_JOINED, this, &Communicator::onGameJoined);
    listening_ = true;
}

Communicator::~Communicator() {
    stopListening();
}

void Communicator::stopListening() {
    if (!listening_) return;
    listening_ = false;
    Globe& g = Globe::self();
    g.custom_dispatcher.removeEventListener(DataEvent::DATA_RECEIVED, this, &Communicator::onBus);
    if (g.Global_Link) g.Global_Link->removeEventListener(RoomLink::LINK_GAME_JOINED, this, &Communicator::onGameJoined);
}

void Communicator::request(const char* extension, const char* text, const char* item, int value) {
    // Without a link the request is dropped, and the caller is not told.
    if (auto& link = Globe::self().Global_Link)
        link->server_request({{"extension", extension}, {"request_CMD", text}, {"item1", item}, {"params1", value}});
}

void Communicator::registerUser() {
    request("register_user_request", "register my name", "seat_no", GameVars::self().user_seat_no);
}
void Communicator::sendBet() {
    // Reads my_bet at the moment of sending, so the stake has to be stored in GameVars before the
    // call.
    request("register_user_request", "this is my bet", "my_bet", GameVars::self().my_bet);
}
void Communicator::extra_cards() {
    request("register_user_request", "give extra card", "my_bet", GameVars::self().my_bet);
}
void Communicator::start_dealer_game() {
    // There is no value to send; "none" and 0 keep the record in the same shape as the others.
    request("register_user_request", "start dealer game", "none", 0);
}
void Communicator::doubleBet() {
    request("register_user_request", "double_bet", "my_bet", GameVars::self().my_bet);
}
void Communicator::splitCards() {
    request("other_game_request", "card_split", "my_bet", GameVars::self().my_bet);
}
void Communicator::surrender_game() {
    request("other_game_request", "surrender_game", "my_bet", GameVars::self().my_bet);
}
void Communicator::insure_game() {
    request("other_game_request", "insure_game", "my_bet", GameVars::self().my_bet);
}

void Communicator::onGameJoined(rt::Event&) {
    if (rt::Element* list = stagePart("selectionList_mc")) RoomLink::parkRoomList(*list);
    show(part("blocker_mc"), false);
}

void Communicator::onBus(DataEvent& e) {
    const rt::Value& message = e.customData.get("message");
    if (rt::message_is(message, "Close Blackjack")) return stopListening();
    if (!rt::message_is(message, RoomLink::link_response)) return;
    std::string cmd = rt::to_text(e.customData.get("cmd"));
    // Takes down the block_mc that the view put up with the bet, before the listeners hear of the
    // deal.
    if (cmd == "Game_cards_thrown") show(stagePart("block_mc"), false);
    for (const auto& a : kAnswers)
        if (cmd == a.cmd) {
            rt::Event ev(*a.event);
            dispatchEvent(ev);
            return;
        }
}

}  // namespace blackjack

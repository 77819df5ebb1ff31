/*
 * Lets the controller reach the view without knowing it: the controller calls one method per
 * answer, and that method hands its own event type to announce(). The events carry no data and the
 * model keeps none, so a listener has to read cards, totals and flags from the room variables
 * itself.
 */
#pragma once
// Announces each room-server answer to the table's view as an event of its own.

#include <string>

#include "runtime/event.hpp"

namespace blackjack {

class Model : public rt::EventDispatcher {
public:
    static inline const std::string GAME_CARD_SUCCESS = "gamecardsuccess";
    static inline const std::string EXTRA_GAME_CARD = "extragamecard";
    static inline const std::string EXTRA_DEALER_CARD = "extradealercard";
    // Has the same text as the Communicator's constant; the two do not mix, since each is
    // dispatched by a different object.
    static inline const std::string SHOW_GAME_RESULT = "showgameresult";
    static inline const std::string SPLIT_CARDS_CONFORM = "splitconform";
    static inline const std::string CHANGE_VALUE = "changevalue";
    static inline const std::string SURRENDER_GAME = "surrender_game";
    static inline const std::string INSURANCE_ACCEPTED = "insurance_accepted";
    static inline const std::string BET_REFUSED = "betrefused";
    static inline const std::string STAKE_REFUSED = "stakerefused";
    static inline const std::string SEAT_TAKEN = "seattaken";

    void game_card_throw() { announce(GAME_CARD_SUCCESS); }
    void extra_game_card() { announce(EXTRA_GAME_CARD); }
    void extra_dealer_cards() { announce(EXTRA_DEALER_CARD); }
    void showGameResult() { announce(SHOW_GAME_RESULT); }
    void split_conform() { announce(SPLIT_CARDS_CONFORM); }
    void changeValue() { announce(CHANGE_VALUE); }
    void surrender_game() { announce(SURRENDER_GAME); }
    void insuranceAccepted() { announce(INSURANCE_ACCEPTED); }
    void betRefused() { announce(BET_REFUSED); }
    void stakeRefused() { announce(STAKE_REFUSED); }
    void seatTaken() { announce(SEAT_TAKEN); }

private:
    void announce(const std::string& type) {
        // The event lives only for this dispatch, so a listener must not keep a reference to it.
        rt::Event e(type);
        dispatchEvent(e);
    }
};

}  // namespace blackjack

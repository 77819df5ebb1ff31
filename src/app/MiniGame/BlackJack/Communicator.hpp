#pragma once
// The table's side of the room conversation: builds the request records and turns the room
// server's relayed answers into events of its own.

#include <memory>
#include <string>

#include "custom_event/DataEvent.hpp"
#include "runtime/event.hpp"

namespace blackjack {

class Communicator : public rt::EventDispatcher, public std::enable_shared_from_this<Communicator> {
public:
    static inline const std::string GAME_CARD_THROW = "gamecardthrow";
    static inline const std::string EXTRA_GAME_CARD = "nextcard";
    static inline const std::string GET_DEALER_CARD = "getdealercard";
    static inline const std::string SHOW_GAME_RESULT = "showgameresult";
    static inline const std::string SPLIT_COMPLETED = "splitcomleted";
    static inline const std::string CHANGE_HOLDER_VAL = "changeholderval";
    static inline const std::string SURRENDER_GAME = "surrender_game";
    static inline const std::string INSURANCE_OPTION = "insurance_option";
    /// The web host did not take the bet (the seat sits the hand out), or an extra stake.
    static inline const std::string BET_REFUSED = "betrefused";
    static inline const std::string STAKE_REFUSED = "stakerefused";
    static inline const std::string SEAT_TAKEN = "seattaken";

    /// Made by its controller, which calls listen() at once.
    Communicator() = default;
    /// Listens on the app bus (weakly: a visit that ends inside a delivery is not called
    /// after it is gone) and for the link's LINK_GAME_JOINED.
    void listen();
    ~Communicator() override;

    void registerUser();
    void sendBet();
    void extra_cards();
    void start_dealer_game();
    void doubleBet();
    void splitCards();
    void surrender_game();
    void insure_game();

private:
    void request(const char* extension, const char* text, const char* item, int value);
    void onBus(DataEvent& e);
    void onGameJoined(rt::Event& e);
    void stopListening();
    bool listening_ = false;
};

}  // namespace blackjack

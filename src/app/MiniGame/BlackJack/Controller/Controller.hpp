#pragma once
// The view's request interface: sends through its Communicator and routes the answers to the
// model, each answer only once the view has asked for what it answers.

#include <memory>

#include "MiniGame/BlackJack/Communicator.hpp"
#include "MiniGame/BlackJack/Model/Model.hpp"

namespace blackjack {

class Controller {
public:
    explicit Controller(Model& mdl);

    void registerUser();
    void myBet();
    void nextCard();
    void start_dealer_Card();
    void call_doubleDown();
    void call_split();
    void call_surrender();
    void getInsurance();

    Communicator& communicator() { return *comm_; }

private:
    void onCardThrow(rt::Event&) { mdl_.game_card_throw(); }
    void onExtraCard(rt::Event&) { mdl_.extra_game_card(); }
    void onDealerCard(rt::Event&) { mdl_.extra_dealer_cards(); }
    void onResult(rt::Event&) { mdl_.showGameResult(); }
    void onSplit(rt::Event&) { mdl_.split_conform(); }
    void onChangeHolder(rt::Event&) { mdl_.changeValue(); }
    void onSurrender(rt::Event&) { mdl_.surrender_game(); }
    void onInsurance(rt::Event&) { mdl_.insuranceAccepted(); }
    void onBetRefused(rt::Event&) { mdl_.betRefused(); }
    void onStakeRefused(rt::Event&) { mdl_.stakeRefused(); }
    void onSeatTaken(rt::Event&) { mdl_.seatTaken(); }

    Model& mdl_;
    std::shared_ptr<Communicator> comm_;
};

}  // namespace blackjack

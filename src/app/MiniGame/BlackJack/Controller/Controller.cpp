/*
 * Joins the view's requests to the model's announcements. A request method sends through the
 * Communicator, and the handler for its answer calls the matching method of the model. The
 * dealer's cards, the result, the refusals and a taken seat are heard from construction on; the
 * other answers are attached by their request, before it is sent.
 */
#include "MiniGame/BlackJack/Controller/Controller.hpp"

namespace blackjack {

using C = Communicator;

// The model is held by reference and must outlive the controller.
Controller::Controller(Model& mdl) : mdl_(mdl), comm_(std::make_shared<Communicator>()) {
    comm_->listen();
    comm_->addEventListener(C::GET_DEALER_CARD, this, &Controller::onDealerCard);
    comm_->addEventListener(C::SHOW_GAME_RESULT, this, &Controller::onResult);
    comm_->addEventListener(C::BET_REFUSED, this, &Controller::onBetRefused);
    comm_->addEventListener(C::STAKE_REFUSED, this, &Controller::onStakeRefused);
    comm_->addEventListener(C::SEAT_TAKEN, this, &Controller::onSeatTaken);
}

// Each answer is routed from the first request it answers on (attaching twice is harmless).
void Controller::registerUser() {
    comm_->registerUser();
}
void Controller::myBet() {
    comm_->addEventListener(C::GAME_CARD_THROW, this, &Controller::onCardThrow);
    comm_->sendBet();
}
void Controller::nextCard() {
    comm_->addEventListener(C::EXTRA_GAME_CARD, this, &Controller::onExtraCard);
    comm_->extra_cards();
}
void Controller::start_dealer_Card() {
    // Only the change to the other hand is attached here; the dealer's cards come through the
    // constructor's listener.
    comm_->addEventListener(C::CHANGE_HOLDER_VAL, this, &Controller::onChangeHolder);
    comm_->start_dealer_game();
}
void Controller::call_doubleDown() {
    // A doubled bet is answered by the same event as a plain extra card, so both end in
    // extra_game_card().
    comm_->addEventListener(C::EXTRA_GAME_CARD, this, &Controller::onExtraCard);
    comm_->doubleBet();
}
void Controller::call_split() {
    comm_->addEventListener(C::SPLIT_COMPLETED, this, &Controller::onSplit);
    comm_->splitCards();
}
void Controller::call_surrender() {
    comm_->addEventListener(C::SURRENDER_GAME, this, &Controller::onSurrender);
    comm_->surrender_game();
}
void Controller::getInsurance() {
    comm_->addEventListener(C::INSURANCE_OPTION, this, &Controller::onInsurance);
    comm_->insure_game();
}

}  // namespace blackjack

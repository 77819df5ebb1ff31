#pragma once
// One visit to the blackjack table: the model, the controller and the view, built once the
// table art is up. Keep it for the visit; dropping it ends the visit's reactions.

#include <memory>

#include "MiniGame/BlackJack/Controller/Controller.hpp"
#include "MiniGame/BlackJack/Model/Model.hpp"
#include "MiniGame/BlackJack/View/MainView.hpp"

class start_blackJack {
public:
    start_blackJack();

    blackjack::Model& model() { return *mdl_; }
    blackjack::Controller& controller() { return *ctr_; }
    blackjack::MainView& view() { return *view_; }

private:
    std::unique_ptr<blackjack::Model> mdl_;
    std::unique_ptr<blackjack::Controller> ctr_;
    std::shared_ptr<blackjack::MainView> view_;
};

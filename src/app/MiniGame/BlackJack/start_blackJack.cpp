/*
 * Builds each table part on references to the earlier ones, then starts the view.
 */
#include "MiniGame/BlackJack/start_blackJack.hpp"

start_blackJack::start_blackJack()
    : mdl_(std::make_unique<blackjack::Model>()), ctr_(std::make_unique<blackjack::Controller>(*mdl_)),
      view_(std::make_shared<blackjack::MainView>(*mdl_, *ctr_)) {
    view_->start_blackJack();
}

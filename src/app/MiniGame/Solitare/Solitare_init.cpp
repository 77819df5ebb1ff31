#include "MiniGame/Solitare/Solitare_init.hpp"

SolitaireHolder::SolitaireHolder(rt::Runtime& rt, const SolitaireVariant& v)
    : rt::Element(v.holder), rt_(rt), variant_(v) {
    modal = rt::Modal::Covers;  // the lobby beneath never hears a tap on the table
}

void SolitaireHolder::start() {
    show();
}

void SolitaireHolder::show() {
    screen_ = std::make_shared<GameScreen>(rt_, variant_);
    screen_->addEventListener(GameScreen::GAME_OVER, this, &SolitaireHolder::onGameOver);
    addChild(screen_);
    screen_->start();
}

void SolitaireHolder::onGameOver(rt::Event&) {
    if (!screen_) return;
    screen_->removeEventListener(GameScreen::GAME_OVER, this, &SolitaireHolder::onGameOver);
    screen_->stopTimer();
    removeChild(screen_.get());
    retired_ = std::move(screen_);
    show();
}

std::shared_ptr<SolitaireHolder> Solitare_init(rt::Runtime& rt) {
    return std::make_shared<SolitaireHolder>(rt, SolitaireVariant::drawOne());
}

std::shared_ptr<SolitaireHolder> Solitare3_init(rt::Runtime& rt) {
    return std::make_shared<SolitaireHolder>(rt, SolitaireVariant::drawThree());
}

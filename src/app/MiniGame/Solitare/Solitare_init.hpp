#pragma once
// The screen holders of the two solitaire variants: a game root that shows one game screen
// at a time, and a fresh one for every round.

#include <memory>

#include "MiniGame/Solitare/GameScreen.hpp"

class SolitaireHolder : public rt::Element {
public:
    SolitaireHolder(rt::Runtime& rt, const SolitaireVariant& variant);
    /// Shows the first screen, in its betting state (called once the holder is on the stage).
    void start();
    GameScreen* screen() const { return screen_.get(); }

private:
    void onGameOver(rt::Event& e);
    void show();
    rt::Runtime& rt_;
    const SolitaireVariant& variant_;
    std::shared_ptr<GameScreen> screen_;
    /// The screen just replaced: it may still be delivering the event that replaced it.
    std::shared_ptr<GameScreen> retired_;
};

std::shared_ptr<SolitaireHolder> Solitare_init(rt::Runtime& rt);
std::shared_ptr<SolitaireHolder> Solitare3_init(rt::Runtime& rt);

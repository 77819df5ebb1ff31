#pragma once
// The screen holders of the two solitaire variants: a game root that shows one table at a
// time and leaves through its top bar's back button.

#include <memory>

#include "MiniGame/Solitare/GameScreen.hpp"

class SolitaireHolder : public rt::Element {
public:
    SolitaireHolder(rt::Runtime& rt, const SolitaireVariant& variant);
    /// Deals the first table (called once the holder is on the stage).
    void start();
    GameScreen* screen() const { return screen_.get(); }

private:
    void onBack(rt::Event& e);
    rt::Runtime& rt_;
    const SolitaireVariant& variant_;
    std::shared_ptr<GameScreen> screen_;
};

std::shared_ptr<SolitaireHolder> Solitare_init(rt::Runtime& rt);
std::shared_ptr<SolitaireHolder> Solitare3_init(rt::Runtime& rt);

#pragma once
// The bonus game under the star card: one card shown, four face down; the pick wins when the
// card it turns up is higher. It runs over the table, which waits (its clock pauses).

#include <memory>

#include "common/FaceBook_share.hpp"
#include "rules/solitaire/round.hpp"
#include "runtime/runtime.hpp"

class GameScreen;

class BonusGame : public rt::Element {
public:
    BonusGame(rt::Runtime& rt, GameScreen& allDisplay);
    ~BonusGame() override;
    /// Shows the panel, starts the countdown and draws the shown card.
    void open();
    /// Stops and removes the panel without telling the screen (it is going away).
    void closeNow();
    bool closed() const { return closed_; }
    /// The web host told the shown card or the pick's outcome (a coin round's bonus game).
    void told(int base, const std::optional<solitaire::Round::Pick>& pick);

    int base_card = 0;
    int open_card = 0;
    int Total_Count = solitaire::Round::kBonusSeconds;
    int bonus_count = 0;

private:
    void onCountdown(rt::Event& e);
    void onPick(rt::Event& e);
    void onPause(rt::Event& e);
    void Facebook_Share(rt::Event& e);
    /// Once, after the pick's three seconds or at the end of the countdown.
    void close();
    void showCard(const std::string& slot, const std::string& art);
    void showPick(const solitaire::Round::Pick& pick);
    void text(const char* name, const std::string& t);

    rt::Runtime& rt_;
    GameScreen& allDisplay;
    std::unique_ptr<rt::Timer> Total_timer, bonus_timer;
    std::shared_ptr<FaceBook_share> share_;
    rt::Element::Ptr panel_;
    bool closed_ = false;
    std::string pickSlot_;  ///< the slot picked, while its card is not known
};

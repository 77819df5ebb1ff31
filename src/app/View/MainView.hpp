#pragma once
// The lobby: the player's figures and picture, two pages of game tiles, the button row, the
// daily bonus with its countdown, the leaderboard, and the bus handlers that close a game and
// refresh the coins.

#include <memory>

#include "MiniGame/Solitare/Solitare_init.hpp"
#include "View/bonus_countdown.hpp"
#include "common/FaceBook_share.hpp"
#include "common/MiniGameLauncher.hpp"
#include "common/scroll.hpp"
#include "custom_event/DataEvent.hpp"
#include "runtime/clip.hpp"
#include "runtime/scheduler.hpp"

class MainView {
public:
    explicit MainView(rt::Clip& root);
    ~MainView();

    /// The page of tiles on screen (1 or 2).
    int page() const { return page_; }

    /// Opens the daily-bonus panel (on entry when a bonus is due, and from Daily_Coins).
    void Bonus();

    /// Today's bonus day (1 to 7; 0 none) and the countdown to the next one.
    double Days = 0;
    BonusCountdown countdown;

private:
    void onButton(rt::Event& e);
    void onPage(rt::Event& e);
    void onClose(DataEvent& e);
    void onCoins(DataEvent& e);
    void armButtons(bool on);
    void openSolitaire(std::shared_ptr<SolitaireHolder> holder, std::shared_ptr<SolitaireHolder>& slot);
    void closeLauncherGame();
    void showGold();
    void openLeaderBoard();
    /// The practice switch's label follows the setting.
    void showPractice();

    // The daily bonus (MainView_bonus.cpp).
    void startDailyBonus();
    void Bonus_Click(rt::Event& e);
    void Daily_Bonus(rt::Event& e);
    void Close_Board(rt::Event& e);
    void onCountdown(rt::Event& e);
    void onCollectAnswer(rt::Event& e);
    rt::Element* bonusPart(const std::string& name) const;
    /// Takes the bonus handlers off the panels and the button (the art outlives the view).
    void detachBonus();

    rt::Clip& root_;
    std::shared_ptr<SolitaireHolder> solitare_main, solitare3_main;
    std::shared_ptr<MiniGameLauncher> mini_launcher;
    std::shared_ptr<FaceBook_share> share_;
    std::shared_ptr<scroll> scroll_Board;
    std::unique_ptr<rt::Timer> Daily_timer;
    int page_ = 1;
};

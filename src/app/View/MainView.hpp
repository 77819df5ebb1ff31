#pragma once
// The lobby: the player's figures and picture, two pages of game tiles, the button row, and
// the bus handlers that close a game and refresh the coins.

#include <memory>

#include "MiniGame/Solitare/Solitare_init.hpp"
#include "common/FaceBook_share.hpp"
#include "common/MiniGameLauncher.hpp"
#include "custom_event/DataEvent.hpp"
#include "runtime/clip.hpp"

class MainView {
public:
    explicit MainView(rt::Clip& root);
    ~MainView();

    /// The page of tiles on screen (1 or 2).
    int page() const { return page_; }

private:
    void onButton(rt::Event& e);
    void onPage(rt::Event& e);
    void onClose(DataEvent& e);
    void onCoins(DataEvent& e);
    void armButtons(bool on);
    void openSolitaire(std::shared_ptr<SolitaireHolder> holder, std::shared_ptr<SolitaireHolder>& slot);
    /// Whether `game` ("blackjack" or "mangatha") was launched and not closed since.
    bool launcherGameOpen(const std::string& game) const;
    void closeLauncherGame();
    void showGold();
    // Seams for the daily bonus and the leaderboard, which come with their own screens.
    void startDailyBonus() {}
    void openDailyBonus() {}
    void openLeaderBoard();

    rt::Clip& root_;
    std::shared_ptr<SolitaireHolder> solitare_main, solitare3_main;
    std::shared_ptr<MiniGameLauncher> mini_launcher;
    std::shared_ptr<FaceBook_share> share_;
    int page_ = 1;
};

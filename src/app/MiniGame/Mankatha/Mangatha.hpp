#pragma once
// The Andar Bahar table controller, one per opening of the game: top bar, stakes, the Deal
// check, the deck of each round, Play Again and leaving.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MiniGame/Mankatha/Card.hpp"
#include "custom_event/DataEvent.hpp"
#include "runtime/scheduler.hpp"

class Mangatha : public std::enable_shared_from_this<Mangatha> {
public:
    /// Opens the table over the art in Globe.self.manga.
    static std::shared_ptr<Mangatha> create();
    ~Mangatha();

    std::int32_t BetAmnt1 = 0;  ///< Andar stake
    std::int32_t BetAmnt2 = 0;  ///< Bahar stake
    int BetAmnt = 0;            ///< stepper held: 1 Bahar up, 2 Bahar down, 3 Andar up, 4 Andar down
    std::shared_ptr<Card> cards;
    const std::vector<std::string> card_typeArray{"spade_", "heart_", "diamond_", "club_"};
    std::unique_ptr<rt::Timer> hud_Timer;
    int timer_count = 0;

    /// The round's number within this game (1 at opening, one more at every Play Again).
    std::int64_t round() const { return round_; }

    void Andar_Betting(rt::Event& e);
    void Bahar_Betting(rt::Event& e);
    void Coin_Calculation(rt::Event& e);
    void Stop_Bet(rt::Event& e);
    void MAX_BET(rt::Event& e);
    void DEAL(rt::Event& e);
    void BET_OKAY(rt::Event& e);
    void topHud(rt::Event& e);
    void hudTimer(rt::Event& e);
    void prepareCards();
    void setRan();
    void Remove_Functions();
    void responseGameId(const rt::Record& answer);
    void Reset(DataEvent& e);
    void play_Again(rt::Event& e);
    void closeGame(rt::Event& e);
    void close_OK(rt::Event& e);
    /// The game-over panel's Lobby button.
    void toLobby(rt::Event& e);

private:
    Mangatha() = default;
    void open();
    void attachStakes();
    /// Back to the lobby: the table's cards go, and the lobby is told to close the game.
    void leaveTable();
    void startStepping(int code);
    void stopStepping();
    void showStake(int side_code);
    /// The balance on the top bar and beside Deal, where it stays in view while staking.
    void showBalance();

    std::int64_t round_ = 1;
    std::uint64_t holdCall_ = 0;       ///< the pause before a held stepper repeats
    std::unique_ptr<rt::Timer> repeat_;  ///< a held stepper's steady steps
};

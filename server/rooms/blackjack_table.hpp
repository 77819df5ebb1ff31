#pragma once
// The blackjack extension of one table room: it owns the shoe and the dealer, takes the
// players' bets and decisions, plays the dealer once every hand is finished, writes every
// state into the user and room variables before it answers, and reports each settled hand.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/blackjack/seat_hand.hpp"
#include "rules/blackjack/shoe.hpp"
#include "world.hpp"

namespace roomserver {

struct TableConfig {
    int decks = 6;
    double penetration = 0.75;
    /// Cards dealt before the shuffled ones, each round of the table's life (tests).
    std::vector<bj::Card> fixedShoe;
    /// After the first bet, how long the other seated players have to bet.
    double betWindowMs = 8000;
    /// How long the dealer waits for a hand's decisions before standing it.
    double turnMs = 60000;
    int maxBet = 1000000000;
    /// Prefix of hand ids: this server's run.
    std::string instance;
};

class BlackjackTable : public RoomExtension {
public:
    BlackjackTable(World& world, Room& room, const TableConfig& config, HandReporter& reporter);
    ~BlackjackTable() override;

    void onRequest(User& user, const std::string& cmd, const rt::Record& params) override;
    void onUserLeave(User& user) override;

    const bj::Shoe& shoe() const { return shoe_; }
    std::size_t handsPlayed() const { return handsPlayed_; }

private:
    struct Player {
        int seat = -1;
        int pendingBet = 0;
        std::optional<bj::SeatHand> hand;
        std::string handId;
        bool reported = false;
    };
    enum class Phase { Idle, Betting, Playing, Settling };

    void onRegister(User& u, const std::string& request, const rt::Record& params);
    void onOther(User& u, const std::string& request, const rt::Record& params);
    void placeBet(User& u, int amount);
    void maybeDeal();
    void deal();
    void afterDecision(User& u);
    void dealerPlays();
    void finishRound();
    void standAll();
    void reportAlone(User& u, Player& p);
    void publishUser(User& u, const Player& p);
    void publishDealer();
    bool everyHandFinished() const;
    bj::Card draw();
    std::vector<User*> roundPlayers() const;

    World& world_;
    Room& room_;
    TableConfig config_;
    HandReporter& reporter_;
    bj::Shoe shoe_;
    std::map<User*, Player> players_;
    std::vector<User*> dealt_;  // the round's players in deal order
    std::vector<bj::Card> dealer_;
    Phase phase_ = Phase::Idle;
    std::uint64_t betTimer_ = 0, turnTimer_ = 0;
    std::size_t handsPlayed_ = 0;
    std::uint64_t round_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

/// user_game_details and user_cards of a player's hand, as the table reads them.
rt::Record hand_details(const bj::SeatHand* hand, int seat, bool showResult);
rt::List hand_cards(const bj::SeatHand* hand);
rt::List dealer_cards(const std::vector<bj::Card>& cards);

}  // namespace roomserver

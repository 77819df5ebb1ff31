#pragma once
// The blackjack extension of one table room: it owns the shoe and the dealer, takes the
// players' bets and decisions, plays the dealer once every hand is finished, writes every
// state into the user and room variables before it answers, and reports each settled hand.
// No seat is dealt, and no double, split or insurance played, before the web host has taken
// its stake for that hand; a result waits a moment for the web host to book it.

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
    /// How long a hand may wait for its next decision before it stands.
    double turnMs = 60000;
    /// How long a result waits for the web host to book its hand; past it the result is shown
    /// with its coins pending.
    double resultWaitMs = 2000;
    /// Prefix of hand ids: this server's run.
    std::string instance;
    rules::BlackjackPayouts payouts;
};

class BlackjackTable : public RoomExtension {
public:
    BlackjackTable(World& world, Room& room, const TableConfig& config, HandReporter& reporter, StakeTaker& stakes);
    ~BlackjackTable() override;

    void onRequest(User& user, const std::string& cmd, const rt::Record& params) override;
    void onUserLeave(User& user) override;

    const bj::Shoe& shoe() const { return shoe_; }
    /// The commitment to the current shoe's seed, shown at the table before its first hand.
    const std::string& shoeHash() const { return shoeHash_; }

private:
    struct Player {
        int seat = -1;
        // The bet for the coming hand: asked of the web host, then taken.
        std::int64_t pendingBet = 0;
        std::string pendingHand;
        bool betTaken = false;
        std::optional<bj::SeatHand> hand;
        std::string handId;
        bool reported = false;
        std::string asking;         ///< the extra step whose stake is on its way to the web host
        std::int64_t orphaned = 0;  ///< extra stakes taken for a decision the hand could no longer make
        /// Extra steps whose stake answer never came: not played, and maybe taken all the same.
        std::vector<std::string> withdrawn;
        std::int64_t coins = -1;    ///< the balance as the web host last gave it
        bool settled = true;        ///< the last report was booked (false: its coins are pending)
        std::string log;            ///< the hand's decisions and the shoe positions they drew
    };
    enum class Phase { Idle, Betting, Playing, Settling };
    using Extra = void (BlackjackTable::*)(User& u, Player& p);

    void onRegister(User& u, const std::string& request, const rt::Record& params);
    void onOther(User& u, const std::string& request, const rt::Record& params);
    void placeBet(User& u, std::int64_t amount);
    void betAnswered(const std::string& name, const std::string& hand, std::int64_t amount, StakeAnswer a);
    /// Takes `amount` more for `step` of the hand, then plays `then` (or answers stake_refused).
    void askExtra(User& u, Player& p, const std::string& step, std::int64_t amount, Extra then);
    void extraAnswered(const std::string& name, const std::string& hand, std::uint64_t round, const std::string& step,
                       std::int64_t amount, Extra then, StakeAnswer a);
    void playDouble(User& u, Player& p);
    void playSplit(User& u, Player& p);
    void playInsurance(User& u, Player& p);
    void maybeDeal();
    void deal();
    void afterDecision(User& u);
    void armTurn();
    void dealerPlays();
    void finishRound();
    void standAll();
    /// Reports the hand, then (once the web host booked it, or the wait is over) publishes it
    /// and sends `answer`; `after` runs then, whether or not the player is still there.
    void settleAndTell(User& u, Player& p, const std::string& answer, std::function<void()> after);
    void voidHand(const std::string& player, const std::string& hand, std::int64_t bet);
    HandReport reportOf(const User& u, const Player& p, const std::string& outcome) const;
    User* userNamed(const std::string& name);
    Player* playerWith(User* u, const std::string& hand);
    void publishUser(User& u, const Player& p);
    void publishDealer();
    /// The room variable "betting": {open, ms_left}, while the window for the others' bets runs.
    void publishBetting(bool open);
    bool everyHandFinished() const;
    bj::Card draw();
    /// Draws a card and writes its shoe position into `log` after `sep`.
    bj::Card drawInto(std::string& log, const char* sep);
    /// A new shoe from a fresh seed: the old seed is revealed, the new one's commitment shown.
    void newShoe();
    std::vector<User*> roundPlayers() const;

    World& world_;
    Room& room_;
    TableConfig config_;
    HandReporter& reporter_;
    StakeTaker& stakes_;
    bj::Shoe shoe_;
    std::string shoeSeed_, shoeHash_, revealedSeed_, revealedHash_;
    std::string dealerLog_;  ///< the dealer's shoe positions this round
    std::map<User*, Player> players_;
    std::vector<User*> dealt_;  // the round's players in deal order
    std::vector<bj::Card> dealer_;
    Phase phase_ = Phase::Idle;
    std::uint64_t betTimer_ = 0, turnTimer_ = 0;
    std::uint64_t round_ = 0, nextHand_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

/// user_game_details and user_cards of a player's hand, as the table reads them; `coins` is
/// the balance the web host gave (-1: not known), `settled` whether the hand's coins are booked.
rt::Record hand_details(const bj::SeatHand* hand, int seat, bool showResult, std::int64_t coins, bool settled);
rt::List hand_cards(const bj::SeatHand* hand);
rt::List dealer_cards(const std::vector<bj::Card>& cards);

}  // namespace roomserver

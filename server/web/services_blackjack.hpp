#pragma once
// Blackjack's services: the app's bet and result acknowledgements, the room ticket, and the
// room server's stakes and settled hands.

#include "game_module.hpp"

namespace web {

/// A hand the room server settled, as it reports it.
struct DealerHand {
    std::string player, hand, room, outcome;
    std::int64_t bet = 0, staked = 0, returned = 0;
    /// The part of `returned` insurance paid.
    std::int64_t insurance = 0;
    /// The commitment to the shoe's seed and the hand's log of decisions and shoe positions.
    std::string shoeHash, log;
    /// The last shoe seed the table revealed, with its commitment.
    std::string revealedHash, revealedSeed;
    /// Extra steps the table did not play because their stake's answer never reached it: what
    /// was taken for them goes back, and `staked` leaves them out.
    std::vector<std::string> withdrawn;
};

/// A stake the room server asks to take for one of its hands, before it plays it.
struct HandStake {
    std::string player, hand, room;
    std::string step;  ///< "bet", "double", "split" or "insurance"
    std::int64_t amount = 0;
};

/// What became of a stake or a settlement at the web host.
struct HandBooking {
    enum Result { Done, NotEnoughCoins, Refused } result = Done;
    std::int64_t coins = -1;  ///< the player's balance after it (-1: no such player)
    std::string why;          ///< for Refused
};

class BlackjackServices : public GameModule {
public:
    using GameModule::GameModule;
    std::vector<std::pair<std::string, Service>> services() override;
    const char* kind() const override { return "blackjack"; }
    /// Takes one stake of a room-server hand, once per hand and step (asking again answers
    /// what the first asking did). Refused for a hand already settled.
    HandBooking takeHandStake(const HandStake& stake);
    /// Settles one hand the room server decided, once per hand id: what it returned is paid,
    /// against the stakes this host took for that hand; "void" returns every stake taken.
    HandBooking settleDealerHand(const DealerHand& hand);

private:
    rt::Record blackDetails(const rt::Record& in, Caller& c);
    rt::Record roomTicket(const rt::Record& in, Caller& c);
};

}  // namespace web

#pragma once
// One player's part of a round: the hand (two after a split), the stakes and every decision,
// and the settlement against the dealer's final hand.
//
// House rules: the dealer draws to 17 and stands on all 17s (soft 17 included); a win pays
// even money (a player's blackjack too), a push returns the stake; double on the first two
// cards of an unsplit hand (one card, then the hand stands); one split of a pair of equal
// ranks, each hand with the base stake, no double after it; late surrender on the first two
// cards returns half the stake; insurance, while the dealer shows a lone ace, costs half the
// stake and returns the whole stake when the dealer makes blackjack. The dealer's second card
// is drawn only after every player has finished, and a dealer blackjack takes every stake
// (doubles and splits included).

#include <optional>
#include <vector>

#include "rules/blackjack/cards.hpp"

namespace bj {

enum class Outcome { Pending, Won, Push, Lost, Surrendered, Forfeited };

struct PlayHand {
    std::vector<Card> cards;
    int stake = 0;
    bool stood = false;
    bool doubled = false;
    Outcome outcome = Outcome::Pending;
    int total() const { return hand_total(cards); }
    bool bust() const { return total() > 21; }
    bool finished() const { return stood || bust() || doubled; }
};

/// Why a decision was refused (the hand stays as it was).
enum class Refusal { None, NotYourTurn, HandOver, NotNow };

class SeatHand {
public:
    /// A hand with `stake` (> 0) and its first two cards.
    SeatHand(int stake, Card first, Card second);

    Refusal hit(Card c);
    Refusal stand();
    Refusal doubleDown(Card c);
    Refusal split();
    Refusal surrender();
    /// `dealerCards`: the dealer's cards at this moment (insurance needs a lone ace).
    Refusal insure(const std::vector<Card>& dealerCards);

    /// Whether a double would be taken now (the table asks before it draws the card).
    bool canDouble() const;
    bool canSplit() const;
    bool isSplit() const { return hands_.size() == 2; }
    bool surrendered() const { return surrendered_; }
    bool insured() const { return insurance_ > 0; }
    bool forfeited() const { return forfeited_; }
    /// Every decision of this seat is made: the dealer may play for it.
    bool finished() const;
    /// 0 or 1: the hand the next decision is for.
    int active() const;

    /// The player left during the round: every stake is lost.
    void forfeit();
    /// Settles against the dealer's final cards. Gives the amount returned to the player.
    int settle(const std::vector<Card>& dealer);

    const PlayHand& hand(int i) const { return hands_.at(static_cast<std::size_t>(i)); }
    int handCount() const { return static_cast<int>(hands_.size()); }
    int baseStake() const { return base_; }
    /// Everything staked: hands, doubles, the split hand and insurance.
    int staked() const;
    int returned() const { return returned_; }
    int insurancePaid() const { return insurancePaid_; }

private:
    PlayHand& current();
    int base_;
    std::vector<PlayHand> hands_;
    int insurance_ = 0;
    int returned_ = 0;
    int insurancePaid_ = 0;
    bool acted_ = false;  // a decision beyond insurance was made
    bool surrendered_ = false;
    bool forfeited_ = false;
};

/// Draws the dealer's cards after the up card: to 17, standing on soft 17.
bool dealer_draws(const std::vector<Card>& dealer);

}  // namespace bj

#pragma once
// One player's part of a round: the hand (two after a split), the stakes and every decision,
// and the settlement against the dealer's final hand.
//
// House rules: the dealer draws to 17 and stands on all 17s (soft 17 included); a win pays
// even money, a player's blackjack what the payout table says (even money by default), a push
// returns the stake; double on the first two
// cards of an unsplit hand (one card, then the hand stands); one split of a pair of equal
// ranks, each hand with the base stake, no double after it, split aces take one card each and
// stand; a two-card 21 stands by itself; late surrender on the first two
// cards (after insurance too) is settled with the dealer's hand: half the stake back, or
// nothing against a dealer blackjack; insurance, while the dealer shows a lone ace, costs half the
// stake and returns the whole stake when the dealer makes blackjack. The dealer's second card
// is drawn only after every player has finished, and a dealer blackjack takes every stake
// (doubles and splits included). Every amount is 64-bit.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "rules/awards.hpp"
#include "rules/blackjack/cards.hpp"
#include "rules/table_limits.hpp"
#include "rules/payouts.hpp"

namespace bj {

/// The stakes one bet may be, the same at the app, the web host and the room server.
inline constexpr rules::StakeLimits kBet = rules::kBlackjackBet;

/// The experience a settled hand earns: the win award when it returned anything, the loss
/// award when it returned nothing.
inline constexpr std::int64_t hand_experience(std::int64_t returned) {
    return returned > 0 ? rules::kWinXp : rules::kLossXp;
}

enum class Outcome { Pending, Won, Push, Lost, Surrendered, Forfeited };

struct PlayHand {
    std::vector<Card> cards;
    std::int64_t stake = 0;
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
    /// A hand with `stake` (> 0) and its first two cards; a two-card 21 stands at once.
    SeatHand(std::int64_t stake, Card first, Card second, const rules::BlackjackPayouts& payouts = {});

    Refusal hit(Card c);
    Refusal stand();
    Refusal doubleDown(Card c);
    /// Splits a pair; split aces take one card each from `draw` and stand.
    Refusal split(const std::function<Card()>& draw);
    /// Ends the decisions; what comes back is settled with the dealer's hand.
    Refusal surrender();
    /// `dealerCards`: the dealer's cards at this moment (insurance needs a lone ace).
    Refusal insure(const std::vector<Card>& dealerCards);

    /// Whether a double would be taken now (the table asks before it draws the card).
    bool canDouble() const;
    bool canSplit() const;
    bool canInsure(const std::vector<Card>& dealerCards) const;
    bool isSplit() const { return hands_.size() == 2; }
    bool surrendered() const { return surrendered_; }
    bool insured() const { return insurance_ > 0; }
    bool forfeited() const { return forfeited_; }
    /// Every decision of this seat is made: the dealer may play for it.
    bool finished() const;
    /// 0 or 1: the hand the next decision is for.
    int active() const;

    /// The player left during the round: every stake is lost (a surrender's too, as its
    /// refund waits for the dealer's hand).
    void forfeit();
    /// Settles against the dealer's final cards. Gives the amount returned to the player.
    std::int64_t settle(const std::vector<Card>& dealer);

    const PlayHand& hand(int i) const { return hands_.at(static_cast<std::size_t>(i)); }
    int handCount() const { return static_cast<int>(hands_.size()); }
    std::int64_t baseStake() const { return base_; }
    /// What a double or a split stakes more, and what insurance costs.
    std::int64_t extraStake() const { return base_; }
    std::int64_t insuranceStake() const { return base_ / 2; }
    /// Everything staked: hands, doubles, the split hand and insurance.
    std::int64_t staked() const;
    std::int64_t returned() const { return returned_; }
    std::int64_t insurancePaid() const { return insurancePaid_; }

private:
    PlayHand& current();
    std::int64_t base_;
    rules::BlackjackPayouts payouts_;
    std::vector<PlayHand> hands_;
    std::int64_t insurance_ = 0;
    std::int64_t returned_ = 0;
    std::int64_t insurancePaid_ = 0;
    bool acted_ = false;  // a decision beyond insurance was made
    bool surrendered_ = false;
    bool forfeited_ = false;
};

/// Draws the dealer's cards after the up card: to 17, standing on soft 17.
bool dealer_draws(const std::vector<Card>& dealer);

}  // namespace bj

#include "rules/blackjack/seat_hand.hpp"

#include <stdexcept>

namespace bj {

SeatHand::SeatHand(std::int64_t stake, Card first, Card second, const rules::BlackjackPayouts& payouts)
    : base_(stake), payouts_(payouts) {
    if (stake <= 0) throw std::invalid_argument("a hand needs a stake");
    hands_.push_back({{first, second}, stake});
    // Nothing to decide on a blackjack; it must not be hit by a mistaken tap either.
    if (is_natural(hands_[0].cards)) hands_[0].stood = true;
}

int SeatHand::active() const {
    return !hands_[0].finished() || hands_.size() == 1 ? 0 : 1;
}

PlayHand& SeatHand::current() {
    return hands_[static_cast<std::size_t>(active())];
}

bool SeatHand::finished() const {
    if (surrendered_ || forfeited_) return true;
    for (const auto& h : hands_)
        if (!h.finished()) return false;
    return true;
}

Refusal SeatHand::hit(Card c) {
    if (finished()) return Refusal::HandOver;
    current().cards.push_back(c);
    acted_ = true;
    return Refusal::None;
}

Refusal SeatHand::stand() {
    if (finished()) return Refusal::HandOver;
    current().stood = true;
    acted_ = true;
    return Refusal::None;
}

bool SeatHand::canDouble() const {
    return !finished() && !isSplit() && hands_[0].cards.size() == 2;
}

bool SeatHand::canInsure(const std::vector<Card>& dealer) const {
    return !finished() && !insured() && dealer.size() == 1 && dealer[0].rank == 1;
}

Refusal SeatHand::doubleDown(Card c) {
    if (finished()) return Refusal::HandOver;
    if (!canDouble()) return Refusal::NotNow;
    PlayHand& h = current();
    h.cards.push_back(c);
    h.stake *= 2;
    h.doubled = true;
    acted_ = true;
    return Refusal::None;
}

bool SeatHand::canSplit() const {
    const PlayHand& h = hands_[0];
    return !finished() && !acted_ && !isSplit() && h.cards.size() == 2 && h.cards[0].rank == h.cards[1].rank;
}

Refusal SeatHand::split(const std::function<Card()>& draw) {
    if (finished()) return Refusal::HandOver;
    if (!canSplit()) return Refusal::NotNow;
    Card second = hands_[0].cards[1];
    hands_[0].cards.pop_back();
    hands_.push_back({{second}, base_});
    acted_ = true;
    if (second.rank == 1)
        for (auto& h : hands_) {
            h.cards.push_back(draw());
            h.stood = true;
        }
    return Refusal::None;
}

Refusal SeatHand::surrender() {
    if (finished()) return Refusal::HandOver;
    if (acted_ || isSplit() || hands_[0].cards.size() != 2) return Refusal::NotNow;
    surrendered_ = true;
    acted_ = true;
    return Refusal::None;
}

Refusal SeatHand::insure(const std::vector<Card>& dealer) {
    if (finished()) return Refusal::HandOver;
    if (!canInsure(dealer)) return Refusal::NotNow;
    insurance_ = base_ / 2;
    return Refusal::None;
}

std::int64_t SeatHand::staked() const {
    std::int64_t s = insurance_;
    for (const auto& h : hands_) s += h.stake;
    return s;
}

void SeatHand::forfeit() {
    forfeited_ = true;
    for (auto& h : hands_) h.outcome = Outcome::Forfeited;
    returned_ = 0;
}

std::int64_t SeatHand::settle(const std::vector<Card>& dealer) {
    if (forfeited_) return returned_;
    bool dealer_bj = is_natural(dealer);
    int dealer_total = hand_total(dealer);
    returned_ = 0;
    insurancePaid_ = 0;
    if (insured() && dealer_bj) {
        insurancePaid_ = 2 * insurance_;
        returned_ += insurancePaid_;
    }
    if (surrendered_) {
        // Late surrender: a dealer blackjack takes the whole stake.
        hands_[0].outcome = dealer_bj ? Outcome::Lost : Outcome::Surrendered;
        if (!dealer_bj) returned_ += base_ / 2;
        return returned_;
    }
    for (auto& h : hands_) {
        bool natural = !isSplit() && is_natural(h.cards);
        if (h.bust())
            h.outcome = Outcome::Lost;
        else if (dealer_bj)
            h.outcome = natural ? Outcome::Push : Outcome::Lost;
        else if (natural || dealer_total > 21 || h.total() > dealer_total)
            h.outcome = Outcome::Won;
        else if (h.total() == dealer_total)
            h.outcome = Outcome::Push;
        else
            h.outcome = Outcome::Lost;
        if (h.outcome == Outcome::Won) returned_ += h.stake + (natural ? payouts_.blackjack.of(h.stake) : h.stake);
        if (h.outcome == Outcome::Push) returned_ += h.stake;
    }
    return returned_;
}

bool dealer_draws(const std::vector<Card>& dealer) {
    return hand_total(dealer) < 17;
}

}  // namespace bj

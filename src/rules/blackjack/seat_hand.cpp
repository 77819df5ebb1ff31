#include "rules/blackjack/seat_hand.hpp"

#include <stdexcept>

namespace bj {

SeatHand::SeatHand(int stake, Card first, Card second) : base_(stake) {
    if (stake <= 0) throw std::invalid_argument("a hand needs a stake");
    hands_.push_back({{first, second}, stake});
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

bool SeatHand::canDouble() const {
    return !finished() && !isSplit() && hands_[0].cards.size() == 2;
}

bool SeatHand::canSplit() const {
    const PlayHand& h = hands_[0];
    return !finished() && !acted_ && !isSplit() && h.cards.size() == 2 && h.cards[0].rank == h.cards[1].rank;
}

Refusal SeatHand::split() {
    if (finished()) return Refusal::HandOver;
    if (!canSplit()) return Refusal::NotNow;
    Card second = hands_[0].cards[1];
    hands_[0].cards.pop_back();
    hands_.push_back({{second}, base_});
    acted_ = true;
    return Refusal::None;
}

Refusal SeatHand::surrender() {
    if (finished()) return Refusal::HandOver;
    if (acted_ || isSplit() || hands_[0].cards.size() != 2) return Refusal::NotNow;
    surrendered_ = true;
    hands_[0].outcome = Outcome::Surrendered;
    returned_ = base_ / 2;
    return Refusal::None;
}

Refusal SeatHand::insure(const std::vector<Card>& dealer) {
    if (finished()) return Refusal::HandOver;
    if (insured() || dealer.size() != 1 || dealer[0].rank != 1) return Refusal::NotNow;
    insurance_ = base_ / 2;
    return Refusal::None;
}

int SeatHand::staked() const {
    int s = insurance_;
    for (const auto& h : hands_) s += h.stake;
    return s;
}

void SeatHand::forfeit() {
    if (surrendered_) return;
    forfeited_ = true;
    for (auto& h : hands_) h.outcome = Outcome::Forfeited;
    returned_ = 0;
}

int SeatHand::settle(const std::vector<Card>& dealer) {
    if (surrendered_ || forfeited_) return returned_;
    bool dealer_bj = is_natural(dealer);
    int dealer_total = hand_total(dealer);
    returned_ = 0;
    if (insured() && dealer_bj) {
        insurancePaid_ = 2 * insurance_;
        returned_ += insurancePaid_;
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
        if (h.outcome == Outcome::Won) returned_ += 2 * h.stake;
        if (h.outcome == Outcome::Push) returned_ += h.stake;
    }
    return returned_;
}

bool dealer_draws(const std::vector<Card>& dealer) {
    return hand_total(dealer) < 17;
}

}  // namespace bj

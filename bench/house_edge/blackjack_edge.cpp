// Blackjack by basic strategy for the house rules: six decks, the dealer stands on all 17s and
// takes no hole card (a dealer blackjack takes doubles and splits too), doubles on the first
// two cards of an unsplit hand, one split, no double after it, surrender on the first two
// cards (lost to a dealer blackjack), a blackjack paid as the payout table says. Never insures.

#include <random>
#include <thread>
#include <vector>

#include "estimate.hpp"
#include "house_edge.hpp"
#include "rules/blackjack/seat_hand.hpp"
#include "rules/blackjack/shoe.hpp"

namespace house_edge {

namespace {

enum class Act { Hit, Stand, Double, Split, Surrender };

int value(const bj::Card& c) {
    return c.rank == 1 ? 11 : std::min(c.rank, 10);
}

/// Basic strategy without a hole card: no double of 10 or 11 against a ten or an ace, no split
/// of aces against an ace or of eights against a ten or an ace (the dealer's blackjack would
/// take the extra stake), surrender of hard 16 against 9, ten or ace and of hard 15 against
/// ten or ace.
Act basic_strategy(const bj::SeatHand& h, const bj::Card& upCard) {
    const bj::PlayHand& hand = h.hand(h.active());
    if (hand.cards.size() == 1) return Act::Hit;  // a split hand's second card
    int up = value(upCard);
    int total = hand.total();
    bool soft = bj::is_soft(hand.cards);
    if (h.canSplit()) {
        int pair = value(hand.cards[0]);
        bool split = (pair == 11 && up != 11) || (pair == 8 && up <= 9) || (pair == 9 && up <= 9 && up != 7) ||
                     (pair == 7 && up <= 7) || (pair == 6 && up >= 3 && up <= 6) ||
                     ((pair == 2 || pair == 3) && up >= 4 && up <= 7);
        if (split) return Act::Split;
    }
    bool firstTwo = !h.isSplit() && hand.cards.size() == 2;
    if (firstTwo && !soft && ((total == 16 && up >= 9) || (total == 15 && up >= 10))) return Act::Surrender;
    if (h.canDouble()) {
        bool dbl = soft ? ((total == 13 || total == 14) && up >= 5 && up <= 6) ||
                              ((total == 15 || total == 16) && up >= 4 && up <= 6) ||
                              ((total == 17 || total == 18) && up >= 3 && up <= 6)
                        : (total == 9 && up >= 3 && up <= 6) || ((total == 10 || total == 11) && up <= 9);
        if (dbl) return Act::Double;
    }
    if (soft) return total >= 19 || (total == 18 && up <= 8) ? Act::Stand : Act::Hit;
    if (total >= 17) return Act::Stand;
    if (total >= 13) return up <= 6 ? Act::Stand : Act::Hit;
    if (total == 12) return up >= 4 && up <= 6 ? Act::Stand : Act::Hit;
    return Act::Hit;
}

struct Tally {
    Sums settled;
    std::uint64_t surrendered = 0;
};

void play(std::uint64_t hands, std::uint64_t seed, const rules::BlackjackPayouts& payouts, Tally& out) {
    std::mt19937_64 random(seed);
    bj::Shoe shoe(6, 0.75, [&random](std::uint32_t bound) {
        return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(random);
    });
    constexpr int kStake = 100;
    for (std::uint64_t n = 0; n < hands; ++n) {
        if (shoe.pastCut()) shoe.shuffle();
        bj::Card a = shoe.draw(), b = shoe.draw(), up = shoe.draw();
        bj::SeatHand h(kStake, a, b, payouts);
        while (!h.finished()) {
            switch (basic_strategy(h, up)) {
                case Act::Hit:
                    h.hit(shoe.draw());
                    break;
                case Act::Stand:
                    h.stand();
                    break;
                case Act::Double:
                    h.doubleDown(shoe.draw());
                    break;
                case Act::Split:
                    h.split([&shoe] { return shoe.draw(); });  // split aces draw their one card each
                    break;
                case Act::Surrender:
                    h.surrender();
                    break;
            }
        }
        std::vector<bj::Card> dealer{up, shoe.draw()};
        while (bj::dealer_draws(dealer)) dealer.push_back(shoe.draw());
        out.settled.add(static_cast<double>(h.settle(dealer) - h.staked()) / kStake);
        out.surrendered += h.surrendered();
    }
}

}  // namespace

BlackjackFigures blackjack(std::uint64_t hands, int threads, const rules::BlackjackPayouts& payouts) {
    std::vector<Tally> tallies(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    std::random_device seeds;
    for (int t = 0; t < threads; ++t) {
        std::uint64_t share =
            hands / static_cast<std::uint64_t>(threads) + (t == 0 ? hands % static_cast<std::uint64_t>(threads) : 0);
        std::uint64_t seed = (static_cast<std::uint64_t>(seeds()) << 32) | seeds();
        workers.emplace_back(play, share, seed, std::cref(payouts), std::ref(tallies[static_cast<std::size_t>(t)]));
    }
    for (auto& w : workers) w.join();
    Tally all;
    for (const Tally& t : tallies) {
        all.settled.add(t.settled);
        all.surrendered += t.surrendered;
    }
    return {all.settled.n, all.settled.estimate(),
            static_cast<double>(all.surrendered) / static_cast<double>(std::max<std::uint64_t>(all.settled.n, 1))};
}

}  // namespace house_edge

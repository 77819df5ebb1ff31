#pragma once
// The shoe: several decks shuffled from the operating system's cryptographic random source,
// or from a shoe seed (so that a revealed seed shows the whole order), shuffled again once
// the cut card is reached. A seeded shoe dealt to its last card mid-round goes on from the
// same seed (see seeded_shoe_pass), so that round stays checkable. A fixed order may be put
// on top (tests).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rules/blackjack/cards.hpp"

namespace bj {

class Shoe {
public:
    /// A uniform whole number in [0, bound).
    using Uniform = std::function<std::uint32_t(std::uint32_t bound)>;

    /// `penetration`: the share of the shoe dealt before it is shuffled again (0.1 to 0.95).
    /// Without `uniform`, draws come from the cryptographic source.
    Shoe(int decks, double penetration, Uniform uniform = {});

    /// Cards dealt before any shuffled one, in this order (a test setting).
    void putOnTop(const std::vector<Card>& cards);
    Card draw();
    /// Where in the shuffled shoe the last drawn card lay (0 the first), -1 for a card put on top;
    /// a seeded shoe's positions count on past its size into the passes that continue it.
    int lastPosition() const { return lastPosition_; }
    /// Past the cut card: shuffle before the next round.
    bool pastCut() const { return next_ >= cut_; }
    void shuffle();
    /// A fresh shoe in deck order, shuffled by the draws of `seed` (see seeded_shoe_order).
    void shuffleFrom(const std::string& seed);

    int decks() const { return decks_; }
    std::size_t size() const { return cards_.size(); }
    std::size_t remaining() const { return cards_.size() - next_ + top_.size(); }

private:
    int decks_;
    double penetration_;
    Uniform uniform_;
    std::vector<Card> cards_;
    std::vector<Card> top_;
    std::size_t next_ = 0, cut_ = 0;
    int lastPosition_ = -1;
    std::string seed_;       ///< the seed of a seeded shoe ("" for one shuffled from the source)
    std::size_t passes_ = 0;  ///< how often that seed's order was dealt to its end
};

/// `decks` decks in deck order (each deck suits 1 to 4, ranks 1 to 13 within a suit), then
/// Fisher-Yates from the last card down: card i swaps with card j = u(i + 1), where u(b) takes
/// draws k = 0, 1, ...: the first 16 hex digits of SHA-256("seed/k") as a 64-bit v, kept when
/// v < 2^64 - (2^64 mod b) (else the next draw), giving v mod b.
std::vector<Card> seeded_shoe_order(const std::string& seed, int decks);

/// Pass n of a seeded shoe: pass 0 is seeded_shoe_order(seed), pass n > 0 the order shuffled
/// the same way from the text seed "/" n. Position p of the shoe is card p mod size of pass
/// p div size.
std::vector<Card> seeded_shoe_pass(const std::string& seed, int decks, std::size_t pass);

/// A uniform whole number in [0, bound) from the cryptographic source.
std::uint32_t crypto_uniform(std::uint32_t bound);

}  // namespace bj

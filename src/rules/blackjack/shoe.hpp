#pragma once
// The shoe: several decks shuffled from the operating system's cryptographic random source,
// shuffled again once the cut card is reached. A fixed order may be put on top (tests).

#include <cstdint>
#include <functional>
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
    /// Past the cut card: shuffle before the next round.
    bool pastCut() const { return next_ >= cut_; }
    void shuffle();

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
};

/// A uniform whole number in [0, bound) from the cryptographic source.
std::uint32_t crypto_uniform(std::uint32_t bound);

}  // namespace bj

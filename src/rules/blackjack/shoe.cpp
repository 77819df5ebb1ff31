#include "rules/blackjack/shoe.hpp"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace bj {

std::uint32_t crypto_uniform(std::uint32_t bound) {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("no cryptographic random source");
    return randombytes_uniform(bound);
}

Shoe::Shoe(int decks, double penetration, Uniform uniform)
    : decks_(std::clamp(decks, 1, 8)), penetration_(std::clamp(penetration, 0.1, 0.95)),
      uniform_(uniform ? std::move(uniform) : Uniform(crypto_uniform)) {
    for (int d = 0; d < decks_; ++d)
        for (int s = 1; s <= 4; ++s)
            for (int r = 1; r <= 13; ++r) cards_.push_back({s, r});
    shuffle();
}

void Shoe::putOnTop(const std::vector<Card>& cards) {
    top_.insert(top_.end(), cards.begin(), cards.end());
}

void Shoe::shuffle() {
    // Fisher-Yates with unbiased bounded draws.
    for (std::size_t i = cards_.size() - 1; i > 0; --i)
        std::swap(cards_[i], cards_[uniform_(static_cast<std::uint32_t>(i + 1))]);
    next_ = 0;
    cut_ = static_cast<std::size_t>(static_cast<double>(cards_.size()) * penetration_);
}

Card Shoe::draw() {
    if (!top_.empty()) {
        Card c = top_.front();
        top_.erase(top_.begin());
        return c;
    }
    if (next_ >= cards_.size()) shuffle();  // only with a cut past the last card; never runs dry
    return cards_[next_++];
}

}  // namespace bj

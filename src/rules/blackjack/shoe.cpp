#include "rules/blackjack/shoe.hpp"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

#include "runtime/sha256.hpp"

namespace bj {

std::uint32_t crypto_uniform(std::uint32_t bound) {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("no cryptographic random source");
    return randombytes_uniform(bound);
}

std::vector<Card> seeded_shoe_order(const std::string& seed, int decks) {
    std::vector<Card> cards;
    for (int d = 0; d < decks; ++d)
        for (int s = 1; s <= 4; ++s)
            for (int r = 1; r <= 13; ++r) cards.push_back({s, r});
    std::uint64_t k = 0;
    auto uniform = [&](std::uint64_t bound) {
        const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % bound + 1) % bound;  // 2^64 - (2^64 mod b), less one
        for (;;) {
            std::uint64_t v = std::stoull(rt::sha256_hex(seed + "/" + std::to_string(k++)).substr(0, 16), nullptr, 16);
            if (v <= limit) return v % bound;
        }
    };
    for (std::size_t i = cards.size() - 1; i > 0; --i) std::swap(cards[i], cards[uniform(i + 1)]);
    return cards;
}

std::vector<Card> seeded_shoe_pass(const std::string& seed, int decks, std::size_t pass) {
    return seeded_shoe_order(pass == 0 ? seed : seed + "/" + std::to_string(pass), decks);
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
    seed_.clear();
    passes_ = 0;
    next_ = 0;
    cut_ = static_cast<std::size_t>(static_cast<double>(cards_.size()) * penetration_);
}

void Shoe::shuffleFrom(const std::string& seed) {
    cards_ = seeded_shoe_order(seed, decks_);
    seed_ = seed;
    passes_ = 0;
    next_ = 0;
    cut_ = static_cast<std::size_t>(static_cast<double>(cards_.size()) * penetration_);
}

Card Shoe::draw() {
    if (!top_.empty()) {
        Card c = top_.front();
        top_.erase(top_.begin());
        lastPosition_ = -1;
        return c;
    }
    if (next_ >= cards_.size() && seed_.empty()) {
        shuffle();  // only with a cut past the last card; never runs dry
    } else if (next_ >= cards_.size()) {
        // A round that outlasts the shoe draws on from its own seed, never from fresh chance:
        // the revealed seed still shows every card. Still past the cut: a new shoe follows it.
        cards_ = seeded_shoe_pass(seed_, decks_, ++passes_);
        next_ = 0;
        cut_ = 0;
    }
    lastPosition_ = static_cast<int>(passes_ * cards_.size() + next_);
    return cards_[next_++];
}

}  // namespace bj

#include "rules/andar_bahar.hpp"

#include <algorithm>
#include <cmath>

#include "rules/fair/seeds.hpp"
#include "rules/shuffle.hpp"
#include "runtime/sha256.hpp"

namespace rules::andar_bahar {

namespace {
const char* kSuits[] = {"spade", "heart", "diamond", "club"};
}

std::vector<std::string> fresh_deck() {
    std::vector<std::string> deck;
    for (const char* suit : kSuits)
        for (int rank = 1; rank <= 13; ++rank) deck.push_back(std::string(suit) + "_" + std::to_string(rank));
    return deck;
}

std::vector<std::string> shuffle(std::vector<std::string> deck, const Draw& draw) {
    return shuffled(deck, draw);
}

bool is_seed(const std::string& s) {
    return fair::is_server_seed(s);
}

std::string new_seed() {
    return fair::new_server_seed();
}

Draw seeded_draws(const std::string& seed, std::int64_t round) {
    auto i = std::make_shared<std::uint64_t>(0);
    std::string prefix = seed + "/" + std::to_string(round) + "/";
    return [prefix, i] {
        std::string h = rt::sha256_hex(prefix + std::to_string((*i)++));
        std::uint64_t bits = std::stoull(h.substr(0, 13), nullptr, 16);  // 52 bits
        return static_cast<double>(bits) / 4503599627370496.0;           // 2^52
    };
}

std::vector<std::string> round_deck(const std::string& seed, std::int64_t round) {
    return shuffle(fresh_deck(), seeded_draws(seed, round));
}

int rank_of(const std::string& name) {
    auto u = name.find('_');
    if (u == std::string::npos || u + 1 >= name.size()) return 0;
    int rank = 0;
    for (std::size_t i = u + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        rank = rank * 10 + (name[i] - '0');
        if (rank > 13) return 0;
    }
    return rank;
}

std::string code_of(const std::string& name) {
    auto u = name.find('_');
    if (name.empty() || u == std::string::npos) return {};
    return name.substr(0, 1) + name.substr(u + 1);
}

Deal::Step Deal::next() {
    if (over()) return {};
    Step s;
    s.card = deck_[deck_.size() - 1 - next_++];
    if (joker_.empty()) {
        joker_ = s.card;
        return s;
    }
    // Alternate from Bahar: the first card after the joker goes to Bahar.
    s.to = andar_.size() < bahar_.size() ? Side::Andar : Side::Bahar;
    (s.to == Side::Andar ? andar_ : bahar_).push_back(code_of(s.card));
    dealt_.push_back(s.card);
    s.match = rank_of(s.card) == rank_of(joker_);
    if (s.match) winner_ = s.to;
    return s;
}

Deal play_out(const std::vector<std::string>& shuffled) {
    Deal d(shuffled);
    while (!d.over()) d.next();
    return d;
}

std::vector<std::string> deck_dealing(const std::string& joker, const std::vector<std::string>& dealt) {
    std::vector<std::string> rest = fresh_deck(), top{joker};
    top.insert(top.end(), dealt.begin(), dealt.end());
    for (const std::string& card : top) {
        auto at = std::find(rest.begin(), rest.end(), card);
        if (at == rest.end()) return {};  // no card, or one named twice
        rest.erase(at);
    }
    std::vector<std::string> deck = rest;
    deck.insert(deck.end(), top.rbegin(), top.rend());  // dealt from the end
    Deal d = play_out(deck);
    if (d.winner() == Side::None || d.dealt() != dealt) return {};
    return deck;
}

}  // namespace rules::andar_bahar

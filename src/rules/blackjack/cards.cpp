#include "rules/blackjack/cards.hpp"

#include <charconv>
#include <sstream>

namespace bj {

int card_weight(const Card& c) {
    return c.rank >= 10 ? 10 : c.rank;
}

std::string card_text(const Card& c) {
    return std::to_string(c.suit) + ":" + std::to_string(c.rank);
}

std::optional<Card> parse_card(const std::string& s) {
    auto colon = s.find(':');
    if (colon == std::string::npos) return std::nullopt;
    Card c;
    auto a = std::from_chars(s.data(), s.data() + colon, c.suit);
    auto b = std::from_chars(s.data() + colon + 1, s.data() + s.size(), c.rank);
    if (a.ec != std::errc() || a.ptr != s.data() + colon || b.ec != std::errc() || b.ptr != s.data() + s.size())
        return std::nullopt;
    if (c.suit < 1 || c.suit > 4 || c.rank < 1 || c.rank > 13) return std::nullopt;
    return c;
}

std::optional<std::vector<Card>> parse_cards(const std::string& s) {
    std::string spaced = s;
    for (char& ch : spaced)
        if (ch == ',') ch = ' ';
    std::istringstream in(spaced);
    std::vector<Card> out;
    for (std::string word; in >> word;) {
        auto c = parse_card(word);
        if (!c) return std::nullopt;
        out.push_back(*c);
    }
    return out;
}

namespace {
struct Count {
    int hard = 0;
    bool ace = false;
};
Count count(const std::vector<Card>& cards) {
    Count n;
    for (const Card& c : cards) {
        n.hard += card_weight(c);
        n.ace = n.ace || c.rank == 1;
    }
    return n;
}
}  // namespace

int hand_total(const std::vector<Card>& cards) {
    Count n = count(cards);
    return n.ace && n.hard + 10 <= 21 ? n.hard + 10 : n.hard;
}

bool is_soft(const std::vector<Card>& cards) {
    Count n = count(cards);
    return n.ace && n.hard + 10 <= 21;
}

bool is_natural(const std::vector<Card>& cards) {
    return cards.size() == 2 && hand_total(cards) == 21;
}

}  // namespace bj

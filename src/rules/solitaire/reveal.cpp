#include "rules/solitaire/reveal.hpp"

namespace solitaire {

namespace {
constexpr char kRanks[] = "A23456789TJQK";
constexpr char kSuits[] = "dchs";

int index_of(const char* set, char c) {
    for (int i = 0; set[i]; ++i)
        if (set[i] == c) return i + 1;
    return 0;
}
}  // namespace

std::string cards_text(const Reveal& r) {
    std::string out;
    out.reserve(r.cards.size() * 4);
    for (const auto& [slot, c] : r.cards) {
        if (slot < 0 || slot > 51 || !c.known()) continue;
        out += static_cast<char>('0' + slot / 10);
        out += static_cast<char>('0' + slot % 10);
        out += kRanks[c.rank - 1];
        out += kSuits[c.suit - 1];
    }
    return out;
}

bool parse_cards(const std::string& text, Reveal& r) {
    if (text.size() % 4 != 0 || text.size() > 52 * 4) return false;
    std::vector<std::pair<int, Card>> cards;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        char d1 = text[i], d2 = text[i + 1];
        if (d1 < '0' || d1 > '9' || d2 < '0' || d2 > '9') return false;
        int slot = (d1 - '0') * 10 + (d2 - '0');
        Card c;
        c.rank = index_of(kRanks, text[i + 2]);
        c.suit = index_of(kSuits, text[i + 3]);
        if (slot > 51 || c.rank == 0 || c.suit == 0) return false;
        c.faceUp = true;
        cards.emplace_back(slot, c);
    }
    r.cards = std::move(cards);
    return true;
}

}  // namespace solitaire

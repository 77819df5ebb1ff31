#include "rules/solitaire/hint.hpp"

namespace solitaire {

bool is_needed(const Table& t, const Card& c) {
    bool aceNeeded[5] = {false, true, true, true, true};
    int nextRank[5] = {};
    for (int f = 1; f <= 4; ++f) {
        const auto& l = t.list(foundation(f));
        if (l.empty()) continue;
        const Card& top = l.back();
        if (top.suit < 1 || top.suit > 4) continue;
        aceNeeded[top.suit] = false;
        nextRank[top.suit] = top.rank + 1;  // 14 for a full suit: no card matches
    }
    if (c.suit < 1 || c.suit > 4) return false;
    return (c.rank == 1 && aceNeeded[c.suit]) || (nextRank[c.suit] != 0 && c.rank == nextRank[c.suit]);
}

Hint find_hint(const Table& t) {
    auto movable = [&t](int list, std::size_t i) { return t.bestMove(list, i) >= 0; };
    auto card = [](int list, std::size_t i) { return Hint{Hint::Kind::Card, list, i}; };
    for (int p = 1; p <= 7; ++p) {
        const auto& l = t.list(pile(p));
        bool lastNeeded = false;
        for (std::size_t i = 0; i < l.size(); ++i) {
            const Card& c = l[i];
            if (!c.faceUp) continue;
            if (lastNeeded) {
                lastNeeded = false;
                if (movable(pile(p), i)) return card(pile(p), i);
                break;
            }
            if (!is_needed(t, c)) continue;
            if (i + 1 == l.size()) {
                if (movable(pile(p), i)) return card(pile(p), i);
                break;
            }
            lastNeeded = true;
        }
    }
    for (int p = 1; p <= 7; ++p) {
        const auto& l = t.list(pile(p));
        if (!l.empty() && l.back().faceUp && is_needed(t, l.back()) && movable(pile(p), l.size() - 1))
            return card(pile(p), l.size() - 1);
    }
    for (int p = 1; p <= 7; ++p) {
        const auto& l = t.list(pile(p));
        for (std::size_t i = 0; i < l.size(); ++i) {
            if (!l[i].faceUp) continue;
            bool bottomKing = i == 0 && l[i].rank == 13;
            if (!bottomKing && movable(pile(p), i)) return card(pile(p), i);
            break;
        }
    }
    const auto& waste = t.list(kWaste);
    if (!waste.empty() && movable(kWaste, waste.size() - 1)) return card(kWaste, waste.size() - 1);
    if (!t.list(kStock).empty()) return Hint{Hint::Kind::Stock, kStock, t.list(kStock).size() - 1};
    if (!waste.empty()) return Hint{Hint::Kind::Recycle, kStock, 0};
    return {};
}

}  // namespace solitaire

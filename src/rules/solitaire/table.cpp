#include "rules/solitaire/table.hpp"

#include <algorithm>
#include <cmath>

#include "rules/shuffle.hpp"
#include "rules/solitaire/round_random.hpp"

namespace solitaire {

std::string Entry::action() const {
    if (kind == Kind::Draw) return "closeDeckToOpenDeck";
    if (kind == Kind::Recycle) return "openDeckToCloseDeck";
    return kind_name(from) + "_" + kind_name(to);
}

Table::Table(int drawCount) : drawCount_(drawCount < 1 ? 1 : drawCount) {}

Table::List Table::deck() {
    List cards;
    for (int i = 1; i <= 52; ++i) cards.push_back(Card{(i + 12) / 13, i % 13 == 0 ? 13 : i % 13});
    return cards;
}

std::vector<std::size_t> Table::shuffle_order(std::size_t n, const Draw& r) {
    return rules::shuffle_order(n, r);
}

Table::List Table::shuffle(List cards, const Draw& r) {
    return rules::shuffled(cards, r);
}

void Table::deal(const List& shuffled, int s) {
    for (auto& l : lists_) l.clear();
    history_.clear();
    starIndex_ = -1;
    std::size_t i = 0;
    for (int p = 1; p <= 7; ++p) {
        for (int k = 0; k < p && i < shuffled.size(); ++k, ++i) {
            Card c = shuffled[i];
            c.faceUp = k == p - 1;
            c.star = false;
            c.slot = static_cast<int>(i);
            if (static_cast<int>(i) > s && starIndex_ < 0 && k != p - 1) {
                c.star = true;
                starIndex_ = static_cast<int>(i);
            }
            at(pile(p)).push_back(c);
        }
    }
    for (; i < shuffled.size(); ++i) {
        Card c = shuffled[i];
        c.faceUp = false;
        c.star = false;
        c.slot = static_cast<int>(i);
        at(kStock).push_back(c);
    }
}

void Table::dealFrom(const Draw& r) {
    List order = shuffle(deck(), r);
    int s = static_cast<int>(std::floor(r() * 27)) + 1;
    deal(order, s);
}

void Table::dealUnknown() {
    // The deal's places without its cards: every card has suit and rank 0, and the star no card
    // (-1 can never be passed, so no card is marked).
    deal(List(52), 99);
}

bool Table::learn(int slot, int suit, int rank) {
    if (suit < 1 || suit > 4 || rank < 1 || rank > 13) return false;
    for (auto& l : lists_)
        for (Card& c : l) {
            if (c.slot != slot) continue;
            if (c.known()) return c.suit == suit && c.rank == rank;
            c.suit = suit;
            c.rank = rank;
            return true;
        }
    return false;
}

void Table::markStar(int slot) {
    for (int p = 1; p <= 7; ++p)
        for (Card& c : at(pile(p)))
            if (c.slot == slot && !c.faceUp) {
                c.star = true;
                starIndex_ = slot;
            }
}

void Table::setPosition(const std::array<List, kListCount>& lists) {
    lists_ = lists;
    history_.clear();
    starIndex_ = -1;
}

bool Table::accepts(int to, const Card& c) const {
    if (to < 0 || to >= kListCount || !c.known()) return false;
    const List& l = list(to);
    if (!l.empty() && !l.back().known()) return false;
    if (is_pile(to)) return l.empty() ? c.rank == 13 : (l.back().oppositeColour(c) && l.back().rank == c.rank + 1);
    if (is_foundation(to)) return l.empty() ? c.rank == 1 : (l.back().suit == c.suit && l.back().rank == c.rank - 1);
    return false;
}

int Table::bestMove(int from, std::size_t index) const {
    if (from < 0 || from >= kListCount || from == kStock) return -1;
    const List& src = list(from);
    if (index >= src.size() || !src[index].faceUp || !src[index].known()) return -1;
    const Card& c = src[index];
    if (index + 1 == src.size())
        for (int f = 1; f <= 4; ++f)
            if (foundation(f) != from && accepts(foundation(f), c)) return foundation(f);
    for (int p = 1; p <= 7; ++p)
        if (pile(p) != from && accepts(pile(p), c)) return pile(p);
    return -1;
}

bool Table::canMove(int from, std::size_t index, int to) const {
    if (from < 0 || from >= kListCount || from == kStock || from == to) return false;
    if (!is_pile(to) && !is_foundation(to)) return false;
    const List& src = list(from);
    if (index >= src.size()) return false;
    for (std::size_t i = index; i < src.size(); ++i)
        if (!src[i].faceUp || !src[i].known()) return false;  // a run is moved only as far as it is known
    bool alone = index + 1 == src.size();
    if (!alone && !is_pile(from)) return false;  // only a pile holds runs
    if (!alone && is_foundation(to)) return false;
    return accepts(to, src[index]);
}

MoveOutcome Table::move(int from, std::size_t index, int to) {
    MoveOutcome out;
    if (!canMove(from, index, to)) return out;
    List& src = at(from);
    List& dst = at(to);
    out.cards = static_cast<int>(src.size() - index);
    dst.insert(dst.end(), src.begin() + static_cast<std::ptrdiff_t>(index), src.end());
    src.erase(src.begin() + static_cast<std::ptrdiff_t>(index), src.end());
    Entry e;
    e.kind = Entry::Kind::Move;
    e.from = from;
    e.to = to;
    e.count = out.cards;
    if (is_pile(from) && !src.empty()) {
        if (!src.back().faceUp) {
            src.back().faceUp = true;
            out.exposed = true;
            out.exposedStar = src.back().star;
            e.openNewCard = true;
        } else {
            out.faceUpLeft = true;
        }
    }
    history_.push_back(e);
    out.done = true;
    return out;
}

int Table::tapStock() {
    List& stock = at(kStock);
    List& waste = at(kWaste);
    Entry e;
    if (!stock.empty()) {
        int turned = 0;
        for (int k = 0; k < drawCount_ && !stock.empty(); ++k, ++turned) {
            Card c = stock.back();
            stock.pop_back();
            c.faceUp = true;
            waste.push_back(c);
        }
        e.kind = Entry::Kind::Draw;
        e.cardOpen = turned;
        history_.push_back(e);
        return turned;
    }
    while (!waste.empty()) {
        Card c = waste.back();
        waste.pop_back();
        c.faceUp = false;
        stock.push_back(c);
    }
    e.kind = Entry::Kind::Recycle;
    history_.push_back(e);
    return 0;
}

bool Table::undo() {
    if (history_.empty()) return false;
    Entry e = history_.back();
    history_.pop_back();
    List& stock = at(kStock);
    List& waste = at(kWaste);
    auto shift = [this](int from, int to, bool faceUp) {
        List& s = at(from);
        if (s.empty()) return;
        Card c = s.back();
        s.pop_back();
        c.faceUp = faceUp;
        at(to).push_back(c);
    };
    switch (e.kind) {
        case Entry::Kind::Draw:
            for (int i = 0; i < e.cardOpen && !waste.empty(); ++i) shift(kWaste, kStock, false);
            break;
        case Entry::Kind::Recycle:
            while (!stock.empty()) shift(kStock, kWaste, true);
            break;
        case Entry::Kind::Move: {
            List& src = at(e.from);
            List& dst = at(e.to);
            if (e.openNewCard && !src.empty()) src.back().faceUp = false;
            std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(e.count, 1)), dst.size());
            src.insert(src.end(), dst.end() - static_cast<std::ptrdiff_t>(n), dst.end());
            dst.erase(dst.end() - static_cast<std::ptrdiff_t>(n), dst.end());
            break;
        }
    }
    return true;
}

bool Table::allFoundationsFull() const {
    for (int f = 1; f <= 4; ++f)
        if (list(foundation(f)).size() < 13) return false;
    return true;
}

bool Table::autoCompleteReady() const {
    if (!list(kStock).empty() || !list(kWaste).empty()) return false;
    bool any = false;
    for (int p = 1; p <= 7; ++p)
        for (const Card& c : list(pile(p))) {
            if (!c.faceUp || !c.known()) return false;
            any = true;
        }
    return any;
}

std::array<int, 4> Table::autoCompleteSuits() const {
    std::array<int, 4> suits{};
    bool held[5] = {};
    for (int f = 0; f < 4; ++f) {
        const List& l = list(foundation(f + 1));
        if (!l.empty()) {
            suits[static_cast<std::size_t>(f)] = l.back().suit;
            held[l.back().suit] = true;
        }
    }
    int next = 1;
    for (auto& s : suits) {
        if (s != 0) continue;
        while (next <= 4 && held[next]) ++next;
        if (next > 4) break;
        s = next;
        held[next] = true;
    }
    return suits;
}

void Table::autoComplete() {
    std::array<int, 4> suits = autoCompleteSuits();
    for (int f = 0; f < 4; ++f) {
        List& found = at(foundation(f + 1));
        for (int p = 1; p <= 7; ++p) {
            List& src = at(pile(p));
            for (auto it = src.begin(); it != src.end();) {
                if (it->suit == suits[static_cast<std::size_t>(f)]) {
                    found.push_back(*it);
                    it = src.erase(it);
                } else {
                    ++it;
                }
            }
        }
        std::stable_sort(found.begin(), found.end(), [](const Card& a, const Card& b) { return a.rank < b.rank; });
    }
}

}  // namespace solitaire

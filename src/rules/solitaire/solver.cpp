#include "rules/solitaire/solver.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace solitaire {

namespace {

using Clock = std::chrono::steady_clock;

// A card as one byte: (suit − 1) × 13 + rank − 1.
int suit_of(int c) {
    return c / 13 + 1;
}
int rank_of(int c) {
    return c % 13 + 1;
}
bool red(int suit) {
    return suit == 1 || suit == 3;
}
bool fits_on(int card, int below) {
    return red(suit_of(card)) != red(suit_of(below)) && rank_of(below) == rank_of(card) + 1;
}

constexpr int kMaxTalon = 24, kMaxRun = 13, kMaxDown = 6;

/// One search move. The talon's card is named by the waste size that shows it on top.
struct Move {
    enum Kind : std::uint8_t { PileHome, TalonHome, PileToPile, TalonToPile, HomeToPile } kind;
    std::uint8_t from;   ///< pile, talon position (1 = the first card of the talon), or suit
    std::uint8_t to;     ///< pile (unused for home moves)
    std::uint8_t count;  ///< cards of a pile run
    // filled in as it is played, for its undo (no initialisers: a position's move list is
    // made thousands of times a second and only its filled part is read)
    std::uint8_t card;
    std::uint8_t oldWaste;
    bool revealed;
};

uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

/// The position the search walks: every card known.
struct Position {
    int draw = 1;
    std::array<std::array<std::uint8_t, kMaxDown>, 7> hidden{};  ///< face-down cards, bottom first
    std::array<std::uint8_t, 7> down{};
    std::array<std::array<std::uint8_t, kMaxRun>, 7> up{};  ///< the face-up run, bottom first
    std::array<std::uint8_t, 7> upn{};
    std::array<std::uint8_t, 5> home{};  ///< top rank on each suit's foundation (index = suit)
    std::array<std::uint8_t, kMaxTalon> talon{};  ///< stock and waste in drawing order
    std::uint8_t talonSize = 0, waste = 0;        ///< the waste is talon[0, waste)
    std::uint64_t talonCards = 0;                 ///< which cards are in the talon

    bool read(const Table& t);
    bool won() const {
        if (talonSize) return false;
        for (int p = 0; p < 7; ++p)
            if (down[static_cast<std::size_t>(p)]) return false;
        return true;  // every card face-up in ordered runs: the foundations take them all
    }
    /// The position's key: a 64-bit hash, not checked against the position. At three million
    /// positions a search, two of them share a key about once in four million searches (which
    /// could cut a line short, never make one up: a line found is always played on a table).
    std::uint64_t key() const;
    bool upOnlyOnTop() const {
        for (int p = 0; p < 7; ++p)
            if (upn[p] > 1) return false;
        return true;
    }
    bool safeHome(int card) const;
    int top(int p) const { return upn[p] ? up[p][upn[p] - 1] : -1; }
    void apply(Move& m);
    void undo(const Move& m);
    /// The waste sizes some draws and recycles can bring about from here.
    std::array<bool, kMaxTalon + 1> reachable() const;

private:
    std::uint64_t pileKey(int p) const;
    /// Pile `p` changed: its part of the key is worked out again (a move changes two at most).
    void rekey(int p);
    std::array<std::uint64_t, 7> pileKeys{};
    std::uint64_t piles = 0;  ///< the sum of pileKeys
    void revealAfterTaking(int p, Move& m);
    int takeTalon(int pos, Move& m);
    void putTalon(int pos, int card);
};

bool Position::read(const Table& t) {
    draw = t.drawCount();
    for (int p = 0; p < 7; ++p) {
        const auto& l = t.list(pile(p + 1));
        for (const Card& c : l) {
            int id = (c.suit - 1) * 13 + c.rank - 1;
            if (c.suit < 1 || c.suit > 4 || c.rank < 1 || c.rank > 13) return false;
            if (!c.faceUp) {
                if (upn[p] || down[p] >= kMaxDown) return false;
                hidden[p][down[p]++] = static_cast<std::uint8_t>(id);
            } else {
                if (upn[p] >= kMaxRun) return false;
                up[p][upn[p]++] = static_cast<std::uint8_t>(id);
            }
        }
    }
    for (int f = 1; f <= 4; ++f) {
        const auto& l = t.list(foundation(f));
        if (!l.empty()) home[static_cast<std::size_t>(l.back().suit)] = static_cast<std::uint8_t>(l.back().rank);
    }
    const auto& waste_ = t.list(kWaste);
    const auto& stock = t.list(kStock);
    if (waste_.size() + stock.size() > kMaxTalon) return false;
    auto add = [this](const Card& c) {
        int id = (c.suit - 1) * 13 + c.rank - 1;
        talon[talonSize++] = static_cast<std::uint8_t>(id);
        talonCards |= 1ULL << id;
    };
    for (const Card& c : waste_) add(c);
    for (auto it = stock.rbegin(); it != stock.rend(); ++it) add(*it);
    waste = static_cast<std::uint8_t>(waste_.size());
    for (int p = 0; p < 7; ++p) rekey(p);
    return true;
}

std::uint64_t Position::pileKey(int p) const {
    // Piles without face-down cards are interchangeable: their part of the key ignores which
    // pile they are (the parts are summed, so the order of the piles does not count either).
    std::uint64_t h = (down[p] ? static_cast<std::uint64_t>(p + 1) << 8 : 0) | down[p];
    for (int i = 0; i < upn[p]; ++i) h = h * 0x100000001b3ULL + up[p][i] + 1ULL;
    return mix(h);
}

void Position::rekey(int p) {
    piles -= pileKeys[p];
    pileKeys[p] = pileKey(p);
    piles += pileKeys[p];
}

std::uint64_t Position::key() const {
    // The talon keeps its order, so the cards in it say which sequence it is. Waste sizes that
    // draws and recycles lead to and back from are one position: with one card a draw that is
    // every size; with more, the sizes a pass from an empty waste stops at (and the full one).
    // The others are left on the way to those and never come back.
    std::uint64_t w = waste;
    if (draw == 1 || w % static_cast<std::uint64_t>(draw) == 0 || w == talonSize) w = 0;
    std::uint64_t talonPart = mix(talonCards ^ (w << 56));
    std::uint64_t k = mix(piles ^ mix(talonPart));
    return k ? k : 1;
}

bool Position::safeHome(int card) const {
    int s = suit_of(card), r = rank_of(card);
    if (home[static_cast<std::size_t>(s)] != r - 1) return false;
    if (r <= 2) return true;
    // No card of the other colour one rank down can still want it as a base, and no card of
    // its own colour two down could want such a card.
    for (int o = 1; o <= 4; ++o) {
        if (o == s) continue;
        int need = red(o) != red(s) ? r - 1 : r - 2;
        if (home[static_cast<std::size_t>(o)] < need) return false;
    }
    return true;
}

std::array<bool, kMaxTalon + 1> Position::reachable() const {
    std::array<bool, kMaxTalon + 1> at{};
    if (talonSize == 0) return at;
    if (draw == 1) {
        for (int p = 1; p <= talonSize; ++p) at[p] = true;
        return at;
    }
    if (waste) at[waste] = true;
    for (int w = waste; w < talonSize;) {
        w = std::min<int>(w + draw, talonSize);
        at[w] = true;
    }
    for (int w = 0; w < talonSize;) {
        w = std::min<int>(w + draw, talonSize);
        at[w] = true;
    }
    return at;
}

void Position::revealAfterTaking(int p, Move& m) {
    m.revealed = false;
    if (upn[p] == 0 && down[p] > 0) {
        up[p][0] = hidden[p][--down[p]];
        upn[p] = 1;
        m.revealed = true;
    }
}

int Position::takeTalon(int pos, Move& m) {
    m.oldWaste = waste;
    int card = talon[pos - 1];
    for (int i = pos - 1; i + 1 < talonSize; ++i) talon[i] = talon[i + 1];
    --talonSize;
    waste = static_cast<std::uint8_t>(pos - 1);
    talonCards &= ~(1ULL << card);
    return card;
}

void Position::putTalon(int pos, int card) {
    for (int i = talonSize; i > pos - 1; --i) talon[i] = talon[i - 1];
    talon[pos - 1] = static_cast<std::uint8_t>(card);
    ++talonSize;
    talonCards |= 1ULL << card;
}

void Position::apply(Move& m) {
    switch (m.kind) {
        case Move::PileHome: {
            int c = up[m.from][--upn[m.from]];
            ++home[static_cast<std::size_t>(suit_of(c))];
            revealAfterTaking(m.from, m);
            rekey(m.from);
            break;
        }
        case Move::TalonHome:
            ++home[static_cast<std::size_t>(suit_of(takeTalon(m.from, m)))];
            break;
        case Move::PileToPile: {
            int start = upn[m.from] - m.count;
            for (int i = 0; i < m.count; ++i) up[m.to][upn[m.to]++] = up[m.from][start + i];
            upn[m.from] = static_cast<std::uint8_t>(start);
            revealAfterTaking(m.from, m);
            rekey(m.from);
            rekey(m.to);
            break;
        }
        case Move::TalonToPile:
            up[m.to][upn[m.to]++] = static_cast<std::uint8_t>(takeTalon(m.from, m));
            rekey(m.to);
            break;
        case Move::HomeToPile: {
            int rank = home[m.from]--;
            up[m.to][upn[m.to]++] = static_cast<std::uint8_t>((m.from - 1) * 13 + rank - 1);
            rekey(m.to);
            break;
        }
    }
}

void Position::undo(const Move& m) {
    auto unreveal = [this, &m](int p) {
        if (m.revealed) {
            ++down[p];
            upn[p] = 0;
        }
    };
    switch (m.kind) {
        case Move::PileHome:
            unreveal(m.from);
            --home[static_cast<std::size_t>(suit_of(m.card))];
            up[m.from][upn[m.from]++] = m.card;
            rekey(m.from);
            break;
        case Move::TalonHome:
            --home[static_cast<std::size_t>(suit_of(m.card))];
            putTalon(m.from, m.card);
            waste = m.oldWaste;
            break;
        case Move::PileToPile: {
            unreveal(m.from);
            int start = upn[m.to] - m.count;
            for (int i = 0; i < m.count; ++i) up[m.from][upn[m.from]++] = up[m.to][start + i];
            upn[m.to] = static_cast<std::uint8_t>(start);
            rekey(m.from);
            rekey(m.to);
            break;
        }
        case Move::TalonToPile:
            --upn[m.to];
            putTalon(m.from, m.card);
            waste = m.oldWaste;
            rekey(m.to);
            break;
        case Move::HomeToPile:
            --upn[m.to];
            ++home[m.from];
            rekey(m.to);
            break;
    }
}

/// Positions already searched, by key, each marked with the look that opened it or as one a
/// look has been through to the end (worth nothing to any later look). One table serves all
/// the narrow looks: its entry is the key's upper 60 bits and the mark. Open addressing; it
/// starts small (most searches are short) and grows eightfold up to the size the budget
/// needs, so a long search has never held much more than its last table.
class Seen {
public:
    static constexpr std::uint64_t kMark = 0xF, kDone = 0xF;

    explicit Seen(std::size_t positions = 0) {
        std::size_t want = positions / 3 * 4 + 1;  // at most three quarters full
        for (full_ = 1 << 12; full_ < want;) full_ *= 2;
        reset(1 << 12);
    }
    /// Whether position `k` is new to look `look` (1-14; always 1 outside the narrow looks)
    /// and has not been finished by an earlier one; marks it as opened by `look` if so.
    bool open(std::uint64_t k, std::uint64_t look) {
        if ((size_ + 1) * 4 > mask_ * 3) grow();
        std::uint64_t key = k & ~kMark;
        for (std::size_t i = slot(key);; i = (i + 1) & mask_) {
            std::uint64_t& e = slots_[i];
            if (!e) {
                e = key | look;
                ++size_;
                return true;
            }
            if ((e & ~kMark) != key) continue;
            std::uint64_t mark = e & kMark;
            if (mark == look || mark == kDone) return false;
            e = key | look;  // opened by an earlier look and left unfinished when it stopped
            return true;
        }
    }
    /// Every move from position `k` has been tried (it is in the table).
    void finish(std::uint64_t k) {
        std::uint64_t key = k & ~kMark;
        for (std::size_t i = slot(key); slots_[i]; i = (i + 1) & mask_)
            if ((slots_[i] & ~kMark) == key) {
                slots_[i] = key | kDone;
                return;
            }
    }

private:
    struct Free {
        void operator()(std::uint64_t* p) const { std::free(p); }
    };
    std::size_t slot(std::uint64_t key) const { return static_cast<std::size_t>(key >> 4) & mask_; }
    void reset(std::size_t n) {
        slots_.reset(static_cast<std::uint64_t*>(std::calloc(n, sizeof(std::uint64_t))));
        if (!slots_) throw std::bad_alloc();
        mask_ = n - 1;
        size_ = 0;
    }
    void grow() {
        std::unique_ptr<std::uint64_t[], Free> old = std::move(slots_);
        std::size_t n = mask_ + 1;
        reset(n < full_ ? std::min(full_, n * 8) : n * 2);
        for (std::size_t i = 0; i < n; ++i)
            if (std::uint64_t e = old[i]) {
                std::size_t j = slot(e & ~kMark);
                while (slots_[j]) j = (j + 1) & mask_;
                slots_[j] = e;
                ++size_;
            }
    }
    std::unique_ptr<std::uint64_t[], Free> slots_;
    std::size_t mask_ = 0, size_ = 0;
    std::size_t full_ = 0;  ///< the slots the budget needs
};

/// What could happen at once after a move that only rearranges the table (a run split from
/// its base, a pile emptied, a card taken back from home). Such a move can always be put off
/// until just before the first move that uses what it uncovered, since nothing between needs
/// it; so it is worth trying only when such a move is possible straight after it.
struct NextUse {
    const Position& s;
    std::uint64_t faceUp = 0;  ///< the face-up cards of the piles
    int empties = 0;

    explicit NextUse(const Position& pos) : s(pos) {
        for (int p = 0; p < 7; ++p) {
            if (!s.upn[p] && !s.down[p]) ++empties;
            for (int i = 0; i < s.upn[p]; ++i) faceUp |= 1ULL << s.up[p][i];
        }
    }
    static int card_of(int suit, int rank) { return (suit - 1) * 13 + rank - 1; }
    /// A card of the other colour one rank down that could be put on `c`: face-up in a pile,
    /// in the talon, or on top of its foundation; never `except` (the card just taken off it).
    bool takerFor(int c, int except = -1) const {
        int r = rank_of(c);
        if (r == 1) return false;
        for (int o = 1; o <= 4; ++o) {
            if (red(o) == red(suit_of(c))) continue;
            int x = card_of(o, r - 1);
            if (x == except) continue;
            if (((faceUp | s.talonCards) >> x) & 1ULL) return true;
            if (s.home[static_cast<std::size_t>(o)] == r - 1) return true;
        }
        return false;
    }
    /// Whether card `c`, with the cards on it, could go onto some pile top other than `self`'s,
    /// `top` standing for pile `changed`'s top (-1: that pile is empty); `emptiesAfter` piles
    /// empty. `covers`: cards lie beneath it (a king only moves then).
    bool runCanGo(int c, int self, bool covers, int changed, int top, int emptiesAfter) const {
        if (rank_of(c) == 13) return covers && emptiesAfter > 0;
        for (int q = 0; q < 7; ++q) {
            if (q == self) continue;
            int t = q == changed ? top : s.top(q);
            if (t >= 0 && fits_on(c, t)) return true;
        }
        return false;
    }
    /// Some king could fill a pile emptied now: one in the talon, on top of its foundation,
    /// or face-up with cards beneath it in a pile other than `except`.
    bool kingFor(int except) const {
        for (int suit = 1; suit <= 4; ++suit) {
            if ((s.talonCards >> card_of(suit, 13)) & 1ULL) return true;
            if (s.home[static_cast<std::size_t>(suit)] == 13) return true;
        }
        for (int p = 0; p < 7; ++p) {
            if (p == except) continue;
            for (int i = 0; i < s.upn[p]; ++i)
                if (rank_of(s.up[p][i]) == 13 && (i > 0 || s.down[p] > 0)) return true;
        }
        return false;
    }
    bool homeTakes(int c) const { return s.home[static_cast<std::size_t>(suit_of(c))] == rank_of(c) - 1; }
    /// The run from face-up card `i` > 0 of pile `p` split off onto pile `q`: the card it
    /// leaves on top goes home, takes a card, or moves with the cards beneath it.
    bool splitUsed(int p, int i, int q) const {
        int e = s.up[p][i - 1];
        if (homeTakes(e) || takerFor(e, s.up[p][i])) return true;
        int emptiesAfter = empties - (s.upn[q] || s.down[q] ? 0 : 1);
        for (int j = 0; j < i; ++j)
            if (runCanGo(s.up[p][j], p, j > 0 || s.down[p] > 0, q, s.top(p), emptiesAfter)) return true;
        return false;
    }
    /// Card `c` taken from home onto pile `q`: a card can go on it, the card beneath it at
    /// home can come off too, or the run it now ends moves on.
    bool homeCardUsed(int c, int q) const {
        int r = rank_of(c);
        if (r > 1)
            for (int p = 0; p < 7; ++p)
                if (p != q && s.upn[p] && fits_on(card_of(suit_of(c), r - 1), s.top(p))) return true;
        return placedUsed(c, q);
    }
    /// Card `c` put on pile `q` (from home, or from a talon whose every card can be reached at
    /// any time): a card can go on it, or the run it now ends moves on.
    bool placedUsed(int c, int q) const {
        if (takerFor(c)) return true;
        int emptiesAfter = empties - (s.upn[q] || s.down[q] ? 0 : 1);
        for (int j = 0; j < s.upn[q]; ++j)
            if (runCanGo(s.up[q][j], q, j > 0 || s.down[q] > 0, q, c, emptiesAfter)) return true;
        return false;
    }
};

/// The moves worth trying from a position, most promising first. `narrow` leaves out the
/// moves that are seldom needed (split runs that free no card for home, cards taken back
/// from home): a quick first look for a line, whose failure proves nothing.
/// Appends them to `out`.
void moves_from(const Position& s, bool narrow, std::vector<Move>& out) {
    auto add = [&out](Move::Kind k, int from, int to, int count) {
        Move m{};
        m.kind = k;
        m.from = static_cast<std::uint8_t>(from);
        m.to = static_cast<std::uint8_t>(to);
        m.count = static_cast<std::uint8_t>(count);
        out.push_back(m);
    };
    // A card that nothing can want any more goes home alone: no other move is tried. With one
    // card a draw the talon's cards can all be reached in any order, so this holds for them too.
    for (int p = 0; p < 7; ++p)
        if (s.upn[p] && s.safeHome(s.top(p))) {
            add(Move::PileHome, p, 0, 1);
            return;
        }
    if (s.draw == 1)
        for (int w = 1; w <= s.talonSize; ++w)
            if (s.safeHome(s.talon[w - 1])) {
                add(Move::TalonHome, w, 0, 1);
                return;
            }
    NextUse use(s);
    auto homeTakes = [&s](int c) { return s.home[static_cast<std::size_t>(suit_of(c))] == rank_of(c) - 1; };
    auto reach = s.reachable();
    for (int p = 0; p < 7; ++p)
        if (s.upn[p] && homeTakes(s.top(p))) add(Move::PileHome, p, 0, 1);
    for (int w = 1; w <= s.talonSize; ++w)
        if (reach[w] && homeTakes(s.talon[w - 1])) add(Move::TalonHome, w, 0, 1);
    int firstEmpty = -1;
    for (int p = 0; p < 7 && firstEmpty < 0; ++p)
        if (!s.upn[p] && !s.down[p]) firstEmpty = p;
    // Where the run from face-up card `i` of pile `p` may go.
    auto runTargets = [&](int p, int i, auto&& each) {
        int c = s.up[p][i];
        if (rank_of(c) == 13) {
            if (firstEmpty >= 0 && (i > 0 || s.down[p] > 0)) each(firstEmpty);
            return;
        }
        for (int q = 0; q < 7; ++q)
            if (q != p && s.upn[q] && fits_on(c, s.top(q))) each(q);
    };
    // Whole runs that turn a face-down card up, the deepest piles first.
    std::array<int, 7> order{0, 1, 2, 3, 4, 5, 6};
    for (int a = 1; a < 7; ++a)
        for (int b = a; b > 0 && s.down[order[b]] > s.down[order[b - 1]]; --b) std::swap(order[b], order[b - 1]);
    for (int p : order)
        if (s.upn[p] && s.down[p]) runTargets(p, 0, [&](int q) { add(Move::PileToPile, p, q, s.upn[p]); });
    for (int w = 1; w <= s.talonSize; ++w) {
        if (!reach[w]) continue;
        int c = s.talon[w - 1];
        if (rank_of(c) == 13) {
            if (firstEmpty >= 0) add(Move::TalonToPile, w, firstEmpty, 1);
            continue;
        }
        for (int q = 0; q < 7; ++q)
            if (s.upn[q] && fits_on(c, s.top(q)) && (s.draw != 1 || use.placedUsed(c, q)))
                add(Move::TalonToPile, w, q, 1);
    }
    // Whole runs that empty a pile for a king, then runs split from their base.
    for (int p = 0; p < 7; ++p)
        if (s.upn[p] && !s.down[p] && use.kingFor(p))
            runTargets(p, 0, [&](int q) { add(Move::PileToPile, p, q, s.upn[p]); });
    for (int p = 0; p < 7; ++p)
        for (int i = 1; i < s.upn[p]; ++i) {
            if (narrow && !homeTakes(s.up[p][i - 1])) continue;
            runTargets(p, i, [&](int q) {
                if (use.splitUsed(p, i, q)) add(Move::PileToPile, p, q, s.upn[p] - i);
            });
        }
    if (narrow) return;
    // A card taken back from its foundation to hold another (never one that would go back at once).
    for (int suit = 1; suit <= 4; ++suit) {
        int r = s.home[static_cast<std::size_t>(suit)];
        if (r < 3) continue;
        int c = (suit - 1) * 13 + r - 1;
        bool wouldGoBack = true;  // as safeHome would judge it one rank lower
        for (int o = 1; o <= 4 && wouldGoBack && r > 2; ++o)
            if (o != suit) wouldGoBack = s.home[static_cast<std::size_t>(o)] >= (red(o) != red(suit) ? r - 1 : r - 2);
        if (wouldGoBack) continue;
        for (int q = 0; q < 7; ++q) {
            bool fits = s.upn[q] ? fits_on(c, s.top(q)) : (r == 13 && q == firstEmpty);
            if (fits && use.homeCardUsed(c, q)) add(Move::HomeToPile, suit, q, 1);
        }
    }
}

/// Whether some card of the piles can never leave the place it lies in (so that it never goes
/// home). Read only while every card beneath a pile's top is face-down, when a card can leave
/// only after every card on it has left, and then only for home (each lower card of its suit
/// having left before it) or for one of the two cards it fits on that does not lie beneath it
/// (once the cards on that one have left, unless it is in the talon); a king may instead go to
/// a pile all of whose cards have left. The cards that can leave are found by adding those
/// whose needs are met until none is added.
bool some_card_never_leaves(const Position& s) {
    std::array<std::uint64_t, 52> beneath{}, above{};
    std::array<std::uint64_t, 7> piles{};
    std::uint64_t tableau = 0;
    for (int p = 0; p < 7; ++p) {
        std::array<int, kMaxDown + 1> cards{};
        int n = 0;
        for (int i = 0; i < s.down[p]; ++i) cards[n++] = s.hidden[p][i];
        for (int i = 0; i < s.upn[p]; ++i) cards[n++] = s.up[p][i];
        std::uint64_t all = 0;
        for (int i = 0; i < n; ++i) all |= 1ULL << cards[i];
        std::uint64_t under = 0;
        for (int i = 0; i < n; ++i) {
            beneath[cards[i]] = under;
            under |= 1ULL << cards[i];
            above[cards[i]] = all & ~under;
        }
        tableau |= all;
        piles[p] = all;
    }
    std::uint64_t left = ~tableau;  // cards that can leave (or are not in the piles at all)
    for (bool grew = true; grew;) {
        grew = false;
        for (int c = 0; c < 52; ++c) {
            if (((left >> c) & 1ULL) || (above[c] & ~left)) continue;
            int r = rank_of(c), suit = suit_of(c);
            std::uint64_t lower = ((1ULL << (r - 1)) - 1) << ((suit - 1) * 13);
            bool can = !(lower & beneath[c]) && !(lower & ~left);
            for (int q = 0; q < 7 && !can && r == 13; ++q)
                can = !((piles[q] >> c) & 1ULL) && !(piles[q] & ~left);
            for (int o = 1; o <= 4 && !can && r < 13; ++o) {
                if (red(o) == red(suit)) continue;
                int parent = (o - 1) * 13 + r;
                if ((beneath[c] >> parent) & 1ULL) continue;
                can = !((tableau >> parent) & 1ULL) || ((left >> parent) & 1ULL) || !(above[parent] & ~left);
            }
            if (can) {
                left |= 1ULL << c;
                grew = true;
            }
        }
    }
    return (tableau & ~left) != 0;
}

class Search {
public:
    Search(Position start, const SolverLimits& limits) : start_(start), pos_(start), limits_(limits) {}

    /// A narrow search first, with seven eighths of the budget; then the whole one, whose
    /// exhaustion proves the table lost.
    Verdict::Kind run() {
        auto begin = Clock::now();
        if (start_.upOnlyOnTop() && some_card_never_leaves(start_)) return Verdict::Kind::NotWinnable;
        // A depth-first look can lose itself in one hopeless corner: the narrow look is made a
        // few times, each in an order of its own, rather than once for longer. Positions a look
        // has been through to the end are not opened again by the next.
        seen_ = Seen(limits_.maxStates / 8 * kNarrowEighths);
        for (int look = 0; look < kLooks; ++look) {
            variant_ = look;
            auto share = [look](auto whole) { return whole / 8 * kNarrowEighths / kLooks * (look + 1); };
            std::size_t upTo = share(limits_.maxStates);
            if (phase(true, upTo > states_ ? upTo - states_ : 0, begin + share(limits_.maxTime)))
                return Verdict::Kind::Winnable;
            if (!aborted_) break;  // the narrow moves lead nowhere, in any order
        }
        variant_ = 0;
        std::size_t rest = limits_.maxStates > states_ ? limits_.maxStates - states_ : 0;
        seen_ = Seen();  // the whole search's own table, in place of the narrow looks'
        seen_ = Seen(rest);
        if (phase(false, rest, begin + limits_.maxTime)) return Verdict::Kind::Winnable;
        return aborted_ ? Verdict::Kind::Undecided : Verdict::Kind::NotWinnable;
    }
    const std::vector<Move>& path() const { return path_; }
    bool stopped() const { return limits_.stop && limits_.stop->load(std::memory_order_relaxed); }
    std::size_t states() const { return states_; }

private:
    bool phase(bool narrow, std::size_t maxStates, Clock::time_point deadline) {
        narrow_ = narrow;
        cap_ = states_ + maxStates;
        deadline_ = deadline;
        aborted_ = false;
        draws_ = 0;
        pos_ = start_;
        path_.clear();
        return dfs();
    }

    /// Whether the position just reached is new and worth opening; stops the search when
    /// the budget is spent.
    bool open() {
        std::uint64_t k = pos_.key();
        if (!seen_.open(k, narrow_ ? static_cast<std::uint64_t>(variant_ + 1) : 1)) return false;
        if (++states_ > cap_ || ((states_ & 255) == 0 && (Clock::now() > deadline_ || stopped()))) {
            aborted_ = true;
            return false;
        }
        return true;
    }

    // Depth first with the frames on the heap: a line can run to thousands of moves, more
    // than a thread's stack would hold as calls.
    bool dfs() {
        if (pos_.won()) return true;
        if (!open()) return false;
        frames_.clear();
        moves_.clear();
        push();
        while (!frames_.empty()) {
            Frame& f = frames_.back();
            if (f.next == f.end) {
                if (narrow_) seen_.finish(pos_.key());
                moves_.resize(f.begin);
                frames_.pop_back();
                if (!path_.empty()) {
                    pos_.undo(path_.back());
                    path_.pop_back();
                }
                continue;
            }
            Move m = moves_[f.next++];
            if (m.kind == Move::TalonHome || m.kind == Move::TalonToPile) m.card = pos_.talon[m.from - 1];
            if (m.kind == Move::PileHome) m.card = static_cast<std::uint8_t>(pos_.top(m.from));
            pos_.apply(m);
            path_.push_back(m);
            if (pos_.won()) return true;
            if (open()) {
                push();
                continue;
            }
            if (aborted_) return false;
            pos_.undo(m);
            path_.pop_back();
        }
        return false;
    }

    /// A position on the way down: its moves are moves_[begin, end), `next` the one to try.
    struct Frame {
        std::size_t begin, end, next;
    };
    /// A frame for the position reached. The moves of every frame share one stack, so a deep
    /// line costs what its positions' moves take, not a fixed list for each.
    void push() {
        std::size_t begin = moves_.size();
        moves_from(pos_, narrow_, moves_);
        if (variant_) shuffle(begin);
        frames_.push_back(Frame{begin, moves_.size(), begin});
    }
    std::vector<Frame> frames_;
    std::vector<Move> moves_;
    /// The narrow looks (at most 14: the table marks positions with their look) and their
    /// share of the budget, in eighths: they find most lines, and the whole search's proofs
    /// mostly come early or not at all.
    static constexpr int kLooks = 12, kNarrowEighths = 7;
    int variant_ = 0;
    std::uint64_t draws_ = 0;
    /// The other looks' order: the moves from `begin` shuffled, by a sequence fixed for each look
    /// (the same table always gets the same answer).
    void shuffle(std::size_t begin) {
        std::size_t n = moves_.size() - begin;
        for (std::size_t i = n; i > 1; --i) {
            std::size_t j = mix(static_cast<std::uint64_t>(variant_) << 48 ^ ++draws_) % i;
            std::swap(moves_[begin + i - 1], moves_[begin + j]);
        }
    }
    Position start_, pos_;
    SolverLimits limits_;
    Clock::time_point deadline_;
    std::size_t cap_ = 0;
    bool narrow_ = false;
    Seen seen_;
    std::vector<Move> path_;
    std::size_t states_ = 0;
    bool aborted_ = false;
};

/// The foundation list that takes `suit` next: the one holding it, else the first empty one.
int home_list(const Table& t, int suit) {
    for (int f = 1; f <= 4; ++f)
        if (!t.list(foundation(f)).empty() && t.list(foundation(f)).back().suit == suit) return foundation(f);
    for (int f = 1; f <= 4; ++f)
        if (t.list(foundation(f)).empty()) return foundation(f);
    return -1;
}

Token move_token(int from, int to, int count) {
    Token k;
    k.kind = Token::Kind::Move;
    k.from = from;
    k.to = to;
    k.count = count;
    return k;
}

/// Plays the search's moves on a copy of the table, writing each as the table's steps, then
/// sends every card home; false when the table refuses a step.
bool write_line(Table t, const std::vector<Move>& path, std::vector<Token>& line) {
    auto play = [&t, &line](const Token& k) {
        line.push_back(k);
        return apply_step(t, k);
    };
    auto toWaste = [&t, &play](int size) {
        std::size_t guard = 3 * (t.list(kStock).size() + t.list(kWaste).size()) + 3;
        while (t.list(kWaste).size() != static_cast<std::size_t>(size)) {
            if (guard-- == 0) return false;
            Token k;
            k.kind = t.list(kStock).empty() ? Token::Kind::Recycle : Token::Kind::Draw;
            if (!play(k)) return false;
        }
        return true;
    };
    for (const Move& m : path) {
        bool ok = true;
        switch (m.kind) {
            case Move::PileHome:
                ok = play(move_token(pile(m.from + 1), home_list(t, suit_of(m.card)), 1));
                break;
            case Move::TalonHome:
                ok = toWaste(m.from) && play(move_token(kWaste, home_list(t, suit_of(m.card)), 1));
                break;
            case Move::PileToPile:
                ok = play(move_token(pile(m.from + 1), pile(m.to + 1), m.count));
                break;
            case Move::TalonToPile:
                ok = toWaste(m.from) && play(move_token(kWaste, pile(m.to + 1), 1));
                break;
            case Move::HomeToPile:
                ok = play(move_token(home_list(t, m.from), pile(m.to + 1), 1));
                break;
        }
        if (!ok) return false;
    }
    while (!t.allFoundationsFull()) {
        bool moved = false;
        for (int p = 1; p <= 7 && !moved; ++p) {
            const auto& l = t.list(pile(p));
            if (l.empty()) continue;
            int to = home_list(t, l.back().suit);
            if (to >= 0 && t.canMove(pile(p), l.size() - 1, to)) moved = play(move_token(pile(p), to, 1));
        }
        if (!moved) return false;
    }
    return true;
}

}  // namespace

Solver::Solver(SolverLimits limits) : limits_(limits) {}

Verdict Solver::solve(const Table& table) const {
    Verdict v;
    Position start;
    if (!start.read(table)) return v;
    Search search(start, limits_);
    v.kind = search.run();
    v.states = search.states();
    if (v.kind == Verdict::Kind::Winnable && !write_line(table, search.path(), v.line)) {
        v.kind = Verdict::Kind::Undecided;  // never claim a line the table would refuse
        v.line.clear();
    }
    return v;
}

bool apply_step(Table& t, const Token& k) {
    switch (k.kind) {
        case Token::Kind::Draw:
            if (t.list(kStock).empty()) return false;
            t.tapStock();
            return true;
        case Token::Kind::Recycle:
            if (!t.list(kStock).empty() || t.list(kWaste).empty()) return false;
            t.tapStock();
            return true;
        case Token::Kind::Move: {
            if (k.from < 0 || k.from >= kListCount) return false;
            const auto& src = t.list(k.from);
            if (k.count < 1 || static_cast<std::size_t>(k.count) > src.size()) return false;
            return t.move(k.from, src.size() - static_cast<std::size_t>(k.count), k.to).done;
        }
        default:
            return false;
    }
}

std::string line_text(const std::vector<Token>& line) {
    MoveLog log;
    for (const Token& k : line) {
        if (k.kind == Token::Kind::Draw) log.draw();
        if (k.kind == Token::Kind::Recycle) log.recycle();
        if (k.kind == Token::Kind::Move) log.move(k.from, k.to, k.count);
    }
    return log.text();
}

const char* verdict_name(Verdict::Kind kind) {
    switch (kind) {
        case Verdict::Kind::Winnable:
            return "winnable";
        case Verdict::Kind::NotWinnable:
            return "not winnable";
        default:
            return "undecided";
    }
}

}  // namespace solitaire

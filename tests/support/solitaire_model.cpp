#include "support/solitaire_model.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace model {

namespace {

enum class Colour { Red, Black };
/// By suit number: diamonds and hearts red, clubs and spades black.
constexpr Colour kColour[] = {Colour::Red, Colour::Red, Colour::Black, Colour::Red, Colour::Black};

/// What each kind of list does in a move.
struct Kind {
    const char* names;
    bool givesRuns;  ///< a move may take more than its top card off it
    bool turnsUp;    ///< a face-down card a move lays bare turns up
    bool takes;      ///< a move may put cards on it
    bool takesRuns;
    int emptyTakes;  ///< the only rank an empty one takes
    Verdict emptyRefusal;
    int rankStep;   ///< a card's rank against the top card's: one below (-1) or one above (+1)
    bool sameSuit;  ///< builds in one suit (else in alternating colours)
};
const Kind kKinds[] = {
    {"1234567", true, true, true, true, 13, Verdict::EmptyPileNeedsKing, -1, false},
    {"abcd", false, false, true, false, 1, Verdict::EmptyFoundationNeedsAce, +1, true},
    {"w", false, false, false, false, 0, Verdict::Legal, 0, false},
};
const Kind* kind_of(char list) {
    for (const Kind& k : kKinds)
        if (std::string(k.names).find(list) != std::string::npos) return &k;
    return nullptr;
}
const char kMoveLists[] = "1234567abcdw";

/// The round's draws: splitmix64, 53 bits of each output as a fraction.
struct Draws {
    std::uint64_t state;
    double next() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) / 9007199254740992.0;  // 2^53
    }
};

}  // namespace

std::vector<std::string> tokens_of(const std::string& log) {
    std::istringstream in(log);
    std::vector<std::string> out;
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

const char* verdict_name(Verdict v) {
    static const char* names[] = {"legal",
                                  "not a token",
                                  "after the round is over",
                                  "no cards",
                                  "more cards than the list holds",
                                  "onto its own list",
                                  "onto the waste",
                                  "a face-down card in the run",
                                  "a run off the waste or a foundation",
                                  "a run onto a foundation",
                                  "no king onto an empty pile",
                                  "onto a pile of the same suit",
                                  "onto a pile of the same colour",
                                  "onto a pile of the wrong rank",
                                  "no ace onto an empty foundation",
                                  "onto a foundation of another suit",
                                  "onto a foundation of the wrong rank",
                                  "a draw from the empty stock",
                                  "a recycle with cards in the stock",
                                  "an undo with nothing to take back",
                                  "a bonus pick with no bonus game",
                                  "an auto-complete too early"};
    return names[static_cast<int>(v)];
}

Klondike Klondike::deal(std::uint64_t seed, int drawCount) {
    Draws r{seed};
    std::vector<Card> deck, shuffled;
    for (int suit = 1; suit <= 4; ++suit)
        for (int rank = 1; rank <= 13; ++rank) deck.push_back({suit, rank});
    // Each draw takes the card at round(r × (n − 1)), halves up, out of the n left.
    while (!deck.empty()) {
        auto n = deck.size();
        auto i = std::min(static_cast<std::size_t>(std::floor(r.next() * static_cast<double>(n - 1) + 0.5)), n - 1);
        shuffled.push_back(deck[i]);
        deck.erase(deck.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The star: the first face-down card dealt after the running index drawn last.
    int threshold = static_cast<int>(std::floor(r.next() * 27)) + 1;
    Klondike k;
    k.drawCount_ = drawCount;
    std::size_t next = 0;
    bool starDealt = false;
    for (int p = 1; p <= 7; ++p)
        for (int n = 0; n < p; ++n, ++next) {
            Card c = shuffled[next];
            c.up = n == p - 1;
            if (!c.up && !starDealt && static_cast<int>(next) > threshold) c.star = starDealt = true;
            k.at(static_cast<char>('0' + p)).push_back(c);
        }
    for (; next < shuffled.size(); ++next) k.at('s').push_back(shuffled[next]);  // the last on top
    return k;
}

std::optional<Klondike::Move> Klondike::parse_move(const std::string& token) {
    if (token.size() < 2 || token.size() > 4 || !kind_of(token[0]) || !kind_of(token[1])) return std::nullopt;
    Move m{token[0], token[1], 1};
    if (token.size() > 2) {
        for (std::size_t i = 2; i < token.size(); ++i)
            if (token[i] < '0' || token[i] > '9') return std::nullopt;
        m.count = std::stoi(token.substr(2));
    }
    return m;
}

std::vector<Verdict> Klondike::brokenByMove(const Move& m) const {
    const Kind& from = *kind_of(m.from);
    const Kind& to = *kind_of(m.to);
    const auto& src = list(m.from);
    const auto& dst = list(m.to);
    if (m.count < 1) return {Verdict::NoCards};
    if (static_cast<std::size_t>(m.count) > src.size()) return {Verdict::MoreThanHeld};
    if (m.from == m.to) return {Verdict::SameList};
    if (!to.takes) return {Verdict::NotADestination};
    std::vector<Verdict> out;
    const Card& bottom = src[src.size() - static_cast<std::size_t>(m.count)];
    if (!bottom.up) out.push_back(Verdict::FaceDown);
    if (m.count > 1 && !from.givesRuns) out.push_back(Verdict::RunFromOnePlaceOnly);
    if (m.count > 1 && !to.takesRuns) out.push_back(Verdict::RunToFoundation);
    if (dst.empty()) {
        if (bottom.rank != to.emptyTakes) out.push_back(to.emptyRefusal);
        return out;
    }
    const Card& top = dst.back();
    if (bottom.rank != top.rank + to.rankStep)
        out.push_back(to.sameSuit ? Verdict::FoundationWrongRank : Verdict::PileWrongRank);
    if (to.sameSuit && bottom.suit != top.suit) out.push_back(Verdict::FoundationOtherSuit);
    if (!to.sameSuit && bottom.suit == top.suit) out.push_back(Verdict::PileSameSuit);
    if (!to.sameSuit && bottom.suit != top.suit && kColour[bottom.suit] == kColour[top.suit])
        out.push_back(Verdict::PileSameColour);
    return out;
}

bool Klondike::autoCompleteReady() const {
    if (!list('s').empty() || !list('w').empty()) return false;
    bool any = false;
    for (char p : std::string("1234567"))
        for (const Card& c : list(p)) {
            if (!c.up) return false;
            any = true;
        }
    return any;
}

bool Klondike::complete() const {
    if (autoCompleted_) return true;
    for (char f : std::string("abcd"))
        if (list(f).size() != 13) return false;
    return true;
}

std::vector<Verdict> Klondike::broken(const std::string& token) const {
    if (over_) return {Verdict::RoundOver};
    if (token == "d") return list('s').empty() ? std::vector{Verdict::DrawFromEmptyStock} : std::vector<Verdict>{};
    if (token == "r") return list('s').empty() ? std::vector<Verdict>{} : std::vector{Verdict::RecycleWithStock};
    if (token == "u") return past_ ? std::vector<Verdict>{} : std::vector{Verdict::UndoWithNothing};
    if (token == "b") return bonusOpen_ ? std::vector<Verdict>{} : std::vector{Verdict::BonusPickWithoutGame};
    if (token == "A") return autoCompleteReady() ? std::vector<Verdict>{} : std::vector{Verdict::AutoCompleteTooEarly};
    auto m = parse_move(token);
    if (!m) return {Verdict::NotAToken};
    return brokenByMove(*m);
}

Verdict Klondike::check(const std::string& token) const {
    auto b = broken(token);
    return b.empty() ? Verdict::Legal : b.front();
}

Verdict Klondike::play(const std::string& token) {
    Verdict v = check(token);
    if (v == Verdict::Legal) apply(token);
    return v;
}

void Klondike::apply(const std::string& token) {
    bool exposedStar = false;
    if (token == "b") {
        bonusOpen_ = false;
        return;
    }
    if (token == "u") {
        lists_ = past_->lists;
        past_ = past_->before;
    } else if (token == "A") {
        autoCompleted_ = over_ = true;
    } else {
        past_ = std::make_shared<const Past>(Past{lists_, past_});
        auto& stock = at('s');
        auto& waste = at('w');
        if (token == "d") {
            for (int n = 0; n < drawCount_ && !stock.empty(); ++n) {
                waste.push_back(stock.back());
                waste.back().up = true;
                stock.pop_back();
            }
        } else if (token == "r") {
            // The waste turned over: its first card is the stock's top again.
            for (auto it = waste.rbegin(); it != waste.rend(); ++it)
                stock.push_back({it->suit, it->rank, false, it->star});
            waste.clear();
        } else {
            Move m = *parse_move(token);
            auto& src = at(m.from);
            auto& dst = at(m.to);
            auto first = src.end() - m.count;
            dst.insert(dst.end(), first, src.end());
            src.erase(first, src.end());
            if (kind_of(m.from)->turnsUp && !src.empty() && !src.back().up) {
                src.back().up = true;
                exposedStar = src.back().star;
            }
        }
    }
    bonusOpen_ = exposedStar;
    if (complete()) over_ = true;
}

std::vector<std::string> Klondike::candidates() const {
    std::vector<std::string> out = {"d", "r", "u", "b", "A"};
    for (char from : std::string(kMoveLists)) {
        const auto& src = list(from);
        // Every run off the face-up cards, one card more (it reaches a face-down card or more
        // than the list holds), and the whole list and one more.
        std::size_t run = 0;
        while (run < src.size() && src[src.size() - 1 - run].up) ++run;
        std::vector<std::size_t> counts;
        for (std::size_t n = 0; n <= (kind_of(from)->givesRuns ? run + 1 : 2); ++n) counts.push_back(n);
        for (std::size_t n : {src.size(), src.size() + 1})
            if (std::find(counts.begin(), counts.end(), n) == counts.end()) counts.push_back(n);
        for (char to : std::string(kMoveLists))
            for (std::size_t n : counts) out.push_back(std::string{from, to} + (n == 1 ? "" : std::to_string(n)));
    }
    return out;
}

std::string Klondike::key() const {
    std::string k;
    for (const auto& cards : lists_) {
        k += '|';
        for (const Card& c : cards) k += {static_cast<char>(c.suit * 16 + c.rank), c.up ? 'u' : 'd'};
    }
    return k;
}

std::string with_illegal_move(std::uint64_t seed, int drawCount, const std::string& log, Verdict kind) {
    Klondike k = Klondike::deal(seed, drawCount);
    std::string prefix;
    auto offer = [&]() -> std::string {
        for (const std::string& t : k.candidates())
            if (k.broken(t) == std::vector{kind}) return prefix + (prefix.empty() ? "" : " ") + t;
        return {};
    };
    for (const std::string& t : tokens_of(log)) {
        if (auto found = offer(); !found.empty()) return found;
        if (k.play(t) != Verdict::Legal) return {};
        prefix += (prefix.empty() ? "" : " ") + t;
    }
    return offer();
}

}  // namespace model

// Solitaire played by someone who searches what lies face-up: at each turn, every line of up to
// a few moves among the face-up cards (the piles' runs, the waste's top card) is tried, a line
// ending where it turns a face-down card over (what that card is stays unknown until it is
// played); the best line is played when it gains something (a card turned over, the deepest
// pile's first; a card home; a card out of the stock), else the stock is tapped. The round ends
// when every card is home, or after a whole pass of the stock without a gain.

#include <algorithm>
#include <string>
#include <unordered_set>

#include "house_edge.hpp"
#include "solitaire_play.hpp"
#include "rules/solitaire/move_log.hpp"
#include "rules/solitaire/round_random.hpp"
#include "rules/solitaire/table.hpp"

namespace house_edge {

namespace {

using solitaire::Table;

// How far the player looks: moves in a line, and moves tried at a turn (looking further
// finds longer lines, not more wins, and the longer lines cost the clock).
constexpr int kDepth = 4;
constexpr std::size_t kBudget = 4000;

struct Step {
    int from, to;
    std::size_t index;
};

/// What the player counts as gained: cards turned over first (`turnedOver` weighs each by the
/// face-down cards still under it: a deep pile is opened first), then cards home, then cards
/// brought out of the stock and waste.
int score(const Table& t, int turnedOver) {
    int home = 0;
    for (int f = solitaire::kFoundation1; f < solitaire::kStock; ++f) home += static_cast<int>(t.list(f).size());
    int inStock = static_cast<int>(t.list(solitaire::kStock).size() + t.list(solitaire::kWaste).size());
    return 50 * turnedOver + 100 * home - 10 * inStock;
}

int hidden(const Table::List& pile) {
    return static_cast<int>(std::count_if(pile.begin(), pile.end(), [](const solitaire::Card& c) { return !c.faceUp; }));
}

std::vector<Step> steps(const Table& t) {
    std::vector<Step> out;
    auto add = [&](int from, std::size_t index) {
        bool kingToEmpty = index == 0 && solitaire::is_pile(from);  // a whole pile moved gains nothing
        for (int to = 0; to < solitaire::kStock; ++to) {
            if (to == from || !t.canMove(from, index, to)) continue;
            if (kingToEmpty && solitaire::is_pile(to) && t.list(to).empty()) continue;
            out.push_back({from, to, index});
        }
    };
    for (int p = solitaire::kPile1; p < solitaire::kFoundation1; ++p) {
        const auto& pile = t.list(p);
        for (std::size_t i = 0; i < pile.size(); ++i)
            if (pile[i].faceUp) add(p, i);
    }
    if (!t.list(solitaire::kWaste).empty()) add(solitaire::kWaste, t.list(solitaire::kWaste).size() - 1);
    return out;
}

class Search {
public:
    Search(Table& t, int depth, std::size_t budget) : t_(t), depth_(depth), budget_(budget) {}

    /// The best line from here and its score (the line is empty when nothing beats standing still).
    std::vector<Step> best(int& bestScore) {
        bestScore_ = score(t_, 0);
        dig(0, 0);
        bestScore = bestScore_;
        return bestLine_;
    }

private:
    void dig(int depth, int turnedOver) {
        if (depth == depth_ || nodes_ >= budget_) return;
        for (const Step& s : steps(t_)) {
            if (++nodes_ > budget_) return;
            solitaire::MoveOutcome m = t_.move(s.from, s.index, s.to);
            if (!m.done) continue;
            line_.push_back(s);
            int turned = turnedOver + (m.exposed ? 20 + hidden(t_.list(s.from)) : 0);
            int sc = score(t_, turned);
            // The same gain in fewer moves is the better line: every move costs the clock.
            if (sc > bestScore_ || (sc == bestScore_ && !bestLine_.empty() && line_.size() < bestLine_.size())) {
                bestScore_ = sc;
                bestLine_ = line_;
            }
            // Past a card turned over the player cannot see: the line ends there.
            if (!m.exposed && seen_.insert(key()).second) dig(depth + 1, turned);
            line_.pop_back();
            t_.undo();
        }
    }
    std::string key() const {
        std::string k;
        for (int id = 0; id < solitaire::kStock; ++id) {
            for (const auto& c : t_.list(id)) k += c.faceUp ? static_cast<char>(c.suit * 16 + c.rank) : '?';
            k += '|';
        }
        k += std::to_string(t_.list(solitaire::kWaste).size());
        return k;
    }

    Table& t_;
    int depth_;
    std::size_t budget_, nodes_ = 0;
    int bestScore_ = 0;
    std::vector<Step> line_, bestLine_;
    std::unordered_set<std::string> seen_;
};

}  // namespace

std::string play_by_search(std::uint64_t seed, int drawCount, int& taps) {
    solitaire::RoundRandom random(seed);
    Table t(drawCount);
    t.dealFrom([&random] { return random.next(); });
    solitaire::MoveLog log;
    taps = 0;
    int idleTaps = 0;
    while (!t.allFoundationsFull() && taps < 5000) {
        if (t.autoCompleteReady()) {
            log.autoComplete();
            break;
        }
        int gained = 0;
        std::vector<Step> line = Search(t, kDepth, kBudget).best(gained);
        if (!line.empty()) {
            for (const Step& s : line) {
                solitaire::MoveOutcome m = t.move(s.from, s.index, s.to);
                log.move(s.from, s.to, m.cards);
                if (m.exposedStar) log.bonusPick();
                ++taps;
            }
            idleTaps = 0;
            continue;
        }
        // Nothing to gain face-up: the stock. A whole pass of it without a gain ends the round.
        int cycle = static_cast<int>(t.list(solitaire::kStock).size() + t.list(solitaire::kWaste).size()) / drawCount + 2;
        if (++idleTaps > cycle) break;
        if (t.tapStock() > 0)
            log.draw();
        else
            log.recycle();
        ++taps;
    }
    return log.text();
}

}  // namespace house_edge

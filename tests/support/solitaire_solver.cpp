#include "support/solitaire_solver.hpp"

#include <unordered_set>

#include "rules/solitaire/move_log.hpp"
#include "rules/solitaire/round_random.hpp"

namespace solver {

using namespace solitaire;

namespace {
std::string key(const Table& t) {
    std::string k;
    for (int id = 0; id < kListCount; ++id) {
        for (const Card& c : t.list(id)) {
            k += static_cast<char>(c.suit * 16 + c.rank);
            k += c.faceUp ? 'u' : 'd';
        }
        k += '|';
    }
    return k;
}

/// The candidate taps, most promising first: foundation moves, moves that turn a card up,
/// the waste, other tableau moves, the stock.
std::vector<Step> candidates(const Table& t) {
    std::vector<Step> found, exposing, waste, other;
    auto consider = [&](int list, std::size_t i) {
        int to = t.bestMove(list, i);
        if (to < 0 || is_foundation(list)) return;
        const auto& l = t.list(list);
        Step s;
        s.list = list;
        s.index = i;
        s.card = l[i];
        s.to = to;
        s.count = static_cast<int>(l.size() - i);
        if (is_foundation(to))
            found.push_back(s);
        else if (list == kWaste)
            waste.push_back(s);
        else if (i > 0 && !l[i - 1].faceUp)
            exposing.push_back(s);
        else if (i == 0 && l[i].rank != 13)
            exposing.push_back(s);  // frees a pile for a king
        else if (i > 0)
            other.push_back(s);  // lays bare a card that may be needed
    };
    for (int p = 1; p <= 7; ++p)
        for (std::size_t i = 0; i < t.list(pile(p)).size(); ++i)
            if (t.list(pile(p))[i].faceUp) consider(pile(p), i);
    if (!t.list(kWaste).empty()) consider(kWaste, t.list(kWaste).size() - 1);
    std::vector<Step> out;
    for (auto* v : {&found, &exposing, &waste, &other}) out.insert(out.end(), v->begin(), v->end());
    if (!t.list(kStock).empty() || !t.list(kWaste).empty()) {
        Step s;
        s.kind = Step::Kind::Stock;
        out.push_back(s);
    }
    return out;
}

struct Search {
    bool untilAuto = false;
    std::size_t maxNodes = 0, nodes = 0;
    std::unordered_set<std::string> seen;
    std::vector<Step> path;

    bool done(const Table& t) const { return t.allFoundationsFull() || (untilAuto && t.autoCompleteReady()); }

    bool run(const Table& t) {
        if (done(t)) return true;
        if (++nodes > maxNodes || path.size() > 2000) return false;
        if (!seen.insert(key(t)).second) return false;
        for (const Step& s : candidates(t)) {
            Table next = t;
            if (s.kind == Step::Kind::Stock)
                next.tapStock();
            else if (!next.move(s.list, s.index, s.to).done)
                continue;
            path.push_back(s);
            if (run(next)) return true;
            path.pop_back();
        }
        return false;
    }
};
}  // namespace

std::optional<std::vector<Step>> solve(const Table& table, bool untilAutoComplete, std::size_t maxNodes) {
    Search s;
    s.untilAuto = untilAutoComplete;
    s.maxNodes = maxNodes;
    if (!s.run(table)) return std::nullopt;
    return s.path;
}

}  // namespace solver

namespace solver {

std::string won_round_log(std::uint64_t seed, int drawCount, bool untilAuto) {
    RoundRandom random(seed);
    Table t(drawCount);
    t.dealFrom([&random] { return random.next(); });
    auto steps = solve(t, untilAuto);
    if (!steps) return {};
    MoveLog log;
    for (const auto& s : *steps) {
        if (s.kind == Step::Kind::Stock) {
            if (t.tapStock() > 0)
                log.draw();
            else
                log.recycle();
        } else {
            MoveOutcome m = t.move(s.list, s.index, s.to);
            log.move(s.list, s.to, m.cards);
            if (m.exposedStar) log.bonusPick();
        }
    }
    if (untilAuto) {
        if (!t.autoCompleteReady()) return {};
        log.autoComplete();
    }
    return log.text();
}

}  // namespace solver

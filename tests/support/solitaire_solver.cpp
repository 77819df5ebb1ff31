#include "support/solitaire_solver.hpp"

#include "support/bounded_search.hpp"
#include "support/solitaire_model.hpp"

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

}  // namespace

std::optional<std::vector<Step>> solve(const Table& table, bool untilAutoComplete, std::size_t maxNodes) {
    return bounded_search(
        table, candidates,
        [](Table& t, const Step& s) {
            return s.kind == Step::Kind::Stock ? (t.tapStock(), true) : t.move(s.list, s.index, s.to).done;
        },
        [untilAutoComplete](const Table& t) {
            return t.allFoundationsFull() || (untilAutoComplete && t.autoCompleteReady());
        },
        key, maxNodes);
}

}  // namespace solver

namespace solver {

namespace {
/// The moves worth trying in a position of the model, most promising first, each card going
/// where a tap would send it: foundation moves, moves that turn a card up or free a pile, the
/// waste, other tableau moves, then the stock.
std::vector<std::string> model_steps(const model::Klondike& k) {
    std::vector<std::string> found, exposing, waste, other;
    auto consider = [&](char from, std::size_t count) {
        const auto& src = k.list(from);
        std::size_t i = src.size() - count;
        if (!src[i].up) return;
        std::string suffix = count == 1 ? "" : std::to_string(count);
        std::string to;
        for (char f : std::string(count == 1 ? "abcd1234567" : "1234567"))
            if (k.check(std::string{from, f} + suffix) == model::Verdict::Legal) {
                to = std::string{from, f} + suffix;
                break;
            }
        if (to.empty()) return;
        if (to[1] >= 'a' && to[1] <= 'd')
            found.push_back(to);
        else if (from == 'w')
            waste.push_back(to);
        else if ((i > 0 && !src[i - 1].up) || (i == 0 && src[i].rank != 13))
            exposing.push_back(to);
        else if (i > 0)
            other.push_back(to);
    };
    for (char p : std::string("1234567"))
        for (std::size_t n = 1; n <= k.list(p).size(); ++n) consider(p, n);
    if (!k.list('w').empty()) consider('w', 1);
    std::vector<std::string> out;
    for (auto* v : {&found, &exposing, &waste, &other}) out.insert(out.end(), v->begin(), v->end());
    if (!k.list('s').empty())
        out.push_back("d");
    else if (!k.list('w').empty())
        out.push_back("r");
    return out;
}
}  // namespace

std::string won_round_log(std::uint64_t seed, int drawCount, bool untilAuto) {
    model::Klondike k = model::Klondike::deal(seed, drawCount);
    auto steps = bounded_search(
        k, model_steps, [](model::Klondike& s, const std::string& t) { return s.play(t) == model::Verdict::Legal; },
        [untilAuto](const model::Klondike& s) { return s.complete() || (untilAuto && s.autoCompleteReady()); },
        [](const model::Klondike& s) { return s.key(); }, 30000);
    if (!steps) return {};
    std::string log;
    auto add = [&log, &k](const std::string& t) {
        k.play(t);
        log += (log.empty() ? "" : " ") + t;
    };
    for (const auto& t : *steps) {
        add(t);
        if (k.bonusOpen()) add("b");  // the star card's bonus game gets its pick
    }
    if (untilAuto) {
        if (!k.autoCompleteReady()) return {};
        add("A");
    }
    return log;
}

}  // namespace solver

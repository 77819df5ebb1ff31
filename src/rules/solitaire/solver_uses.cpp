#include "rules/solitaire/solver_uses.hpp"

#include "rules/solitaire/round_random.hpp"

namespace solitaire {

Hint hint_for(const Table& t, const Token& step) {
    switch (step.kind) {
        case Token::Kind::Draw:
            return Hint{Hint::Kind::Stock, kStock, t.list(kStock).empty() ? 0 : t.list(kStock).size() - 1};
        case Token::Kind::Recycle:
            return Hint{Hint::Kind::Recycle, kStock, 0};
        case Token::Kind::Move: {
            if (step.from < 0 || step.from >= kListCount) return {};
            std::size_t n = t.list(step.from).size();
            if (step.count < 1 || static_cast<std::size_t>(step.count) > n) return {};
            return Hint{Hint::Kind::Card, step.from, n - static_cast<std::size_t>(step.count)};
        }
        default:
            return {};
    }
}

Hint solver_hint(const Table& t, const SolverLimits& limits) {
    Verdict v = Solver(limits).solve(t);
    if (v.kind == Verdict::Kind::Winnable && !v.line.empty()) return hint_for(t, v.line.front());
    return find_hint(t);
}

Table deal_of(std::uint64_t seed, int drawCount) {
    RoundRandom random(seed);
    Table t(drawCount);
    t.dealFrom([&random] { return random.next(); });
    return t;
}

std::uint64_t winnable_seed(std::uint64_t from, int drawCount, const SolverLimits& limits, int tries) {
    Solver solver(limits);
    for (int i = 0; i < tries && !(limits.stop && limits.stop->load(std::memory_order_relaxed)); ++i) {
        std::uint64_t seed = from + static_cast<std::uint64_t>(i);
        if (solver.solve(deal_of(seed, drawCount)).kind == Verdict::Kind::Winnable) return seed;
    }
    return from;
}

}  // namespace solitaire

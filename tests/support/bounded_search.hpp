#pragma once
// A bounded depth-first search for the test solvers: from a start state to one where `done`
// holds, trying each state's steps in the order given and no state twice.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace solver {

/// `steps(state)` lists the steps worth trying, most promising first; `apply(state, step)`
/// takes one (false when it cannot be taken); `key(state)` tells states apart. Gives the steps
/// to a done state, or nullopt when none was found within `maxNodes` states.
template <class State, class StepsOf, class Apply, class Done, class Key>
auto bounded_search(const State& start, StepsOf steps, Apply apply, Done done, Key key, std::size_t maxNodes)
    -> std::optional<std::vector<typename decltype(steps(start))::value_type>> {
    using Step = typename decltype(steps(start))::value_type;
    std::unordered_set<std::string> seen;
    std::vector<Step> path;
    std::size_t nodes = 0;
    auto run = [&](const State& s, auto& self) -> bool {
        if (done(s)) return true;
        if (++nodes > maxNodes || path.size() > 2000) return false;
        if (!seen.insert(key(s)).second) return false;
        for (const Step& step : steps(s)) {
            State next = s;
            if (!apply(next, step)) continue;
            path.push_back(step);
            if (self(next, self)) return true;
            path.pop_back();
        }
        return false;
    };
    if (!run(start, run)) return std::nullopt;
    return path;
}

}  // namespace solver

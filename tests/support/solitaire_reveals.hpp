#pragma once
// A solitaire round told to the web host step by step, as the app tells it: the reveal service
// is shown the log before its first token and after each one, so that every card a move uses
// was revealed before the move (a result's replay refuses a move of a card never revealed).

#include <functional>
#include <sstream>
#include <string>

/// Calls `reveal` with each prefix of `log`, the empty one first.
inline void reveal_each_step(const std::string& log, const std::function<void(const std::string& shown)>& reveal) {
    std::string shown;
    reveal(shown);
    std::istringstream in(log);
    for (std::string t; in >> t;) {
        shown += (shown.empty() ? "" : " ") + t;
        reveal(shown);
    }
}

#include "rules/solitaire/reveal_check.hpp"

#include <algorithm>
#include <bitset>
#include <sstream>

#include "rules/solitaire/round.hpp"

namespace solitaire {

std::string unrevealed_use(std::uint64_t seed, int drawCount, const std::vector<Token>& tokens,
                           const std::vector<std::size_t>& points) {
    Round r(seed, drawCount);
    std::bitset<52> told;
    auto tell = [&] {
        for (int id = 0; id < kListCount; ++id)
            for (const Card& c : r.table().list(id))
                if (c.faceUp && c.slot >= 0 && c.slot < 52) told.set(static_cast<std::size_t>(c.slot));
    };
    auto untold = [&](const Table::List& l, std::size_t from) {
        for (std::size_t i = from; i < l.size(); ++i)
            if (l[i].slot < 0 || l[i].slot >= 52 || !told.test(static_cast<std::size_t>(l[i].slot))) return true;
        return false;
    };
    std::vector<std::size_t> at = points;
    std::sort(at.begin(), at.end());
    auto next = at.begin();
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        for (; next != at.end() && *next <= k; ++next)
            if (*next == k) tell();
        const Token& t = tokens[k];
        bool uses = false;
        if (t.kind == Token::Kind::Move) {
            const auto& src = r.table().list(t.from);
            if (t.count >= 1 && static_cast<std::size_t>(t.count) <= src.size())
                uses = untold(src, src.size() - static_cast<std::size_t>(t.count));
        } else if (t.kind == Token::Kind::AutoComplete) {
            for (int p = 1; p <= 7 && !uses; ++p) uses = untold(r.table().list(pile(p)), 0);
        }
        if (uses) return "move " + std::to_string(k + 1) + " uses a card the app was never shown";
        if (!r.apply(t).empty()) return "";  // the replay itself says what is wrong
    }
    return "";
}

bool goes_on_from(const std::string& log, const std::string& shown) {
    if (shown.empty() || log == shown) return true;
    return log.size() > shown.size() && log.compare(0, shown.size(), shown) == 0 && log[shown.size()] == ' ';
}

std::vector<std::size_t> parse_points(const std::string& text) {
    std::vector<std::size_t> out;
    std::istringstream in(text);
    for (std::size_t n; in >> n;) out.push_back(n);
    return out;
}

}  // namespace solitaire

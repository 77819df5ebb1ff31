#include "rules/solitaire/move_log.hpp"

#include <sstream>

#include "rules/solitaire/card.hpp"

namespace solitaire {

namespace {
char list_char(int id) {
    if (is_pile(id)) return static_cast<char>('1' + (id - kPile1));
    if (is_foundation(id)) return static_cast<char>('a' + (id - kFoundation1));
    if (id == kWaste) return 'w';
    return '?';
}
int char_list(char c) {
    if (c >= '1' && c <= '7') return pile(c - '0');
    if (c >= 'a' && c <= 'd') return foundation(c - 'a' + 1);
    if (c == 'w') return kWaste;
    return -1;
}
}  // namespace

void MoveLog::add(const std::string& token) {
    if (!text_.empty()) text_ += ' ';
    text_ += token;
    ++count_;
}

void MoveLog::move(int from, int to, int count) {
    std::string t{list_char(from), list_char(to)};
    if (count > 1) t += std::to_string(count);
    add(t);
}

std::optional<std::vector<Token>> parse_log(const std::string& text, std::string& error) {
    std::vector<Token> out;
    std::istringstream in(text);
    std::string t;
    while (in >> t) {
        Token k;
        if (t == "d")
            k.kind = Token::Kind::Draw;
        else if (t == "r")
            k.kind = Token::Kind::Recycle;
        else if (t == "u")
            k.kind = Token::Kind::Undo;
        else if (t == "b")
            k.kind = Token::Kind::BonusPick;
        else if (t == "A")
            k.kind = Token::Kind::AutoComplete;
        else {
            k.kind = Token::Kind::Move;
            k.from = t.size() >= 2 ? char_list(t[0]) : -1;
            k.to = t.size() >= 2 ? char_list(t[1]) : -1;
            bool digits = t.size() <= 4;
            for (std::size_t i = 2; i < t.size() && digits; ++i) digits = t[i] >= '0' && t[i] <= '9';
            if (k.from < 0 || k.to < 0 || !digits) {
                error = "unknown move '" + t.substr(0, 8) + "'";
                return std::nullopt;
            }
            k.count = t.size() > 2 ? std::stoi(t.substr(2)) : 1;
        }
        out.push_back(k);
    }
    return out;
}

}  // namespace solitaire

#pragma once
// A round's moves as compact text, sent with the result so that the web host can replay it:
// "d" a draw, "r" a recycle, "u" an undo, "b" the bonus pick, "A" the auto-complete, and a
// move as its source and destination ('1'..'7' piles, 'a'..'d' foundations, 'w' the waste)
// followed by the number of cards when more than one. Tokens are separated by spaces.

#include <optional>
#include <string>
#include <vector>

namespace solitaire {

struct Token {
    enum class Kind { Draw, Recycle, Undo, BonusPick, AutoComplete, Move } kind = Kind::Draw;
    int from = -1, to = -1, count = 1;
};

class MoveLog {
public:
    void draw() { add("d"); }
    void recycle() { add("r"); }
    void undo() { add("u"); }
    void bonusPick() { add("b"); }
    void autoComplete() { add("A"); }
    void move(int from, int to, int count);
    const std::string& text() const { return text_; }
    std::size_t size() const { return count_; }

private:
    void add(const std::string& token);
    std::string text_;
    std::size_t count_ = 0;
};

/// The tokens of a log; nullopt when a token is not one of the above.
std::optional<std::vector<Token>> parse_log(const std::string& text, std::string& error);

}  // namespace solitaire

#pragma once
// The table's own state, kept for the whole run: the seat taken and the current stake.

#include <cstdint>
#include <memory>

namespace blackjack {

class variable_spliter;

class GameVars {
public:
    static GameVars& self();
    std::int32_t user_seat_no = 0;
    std::int32_t my_bet = 0;
    /// The parser the split redraw uses.
    std::shared_ptr<variable_spliter> var_splitter;

    /// Tests only: the state of a fresh run.
    static void renewForTests();

private:
    GameVars();
};

}  // namespace blackjack

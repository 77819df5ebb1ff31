/*
 * Keeps the table's one GameVars behind a function-local static, built on first use.
 */
#include "MiniGame/BlackJack/Common/GameVars.hpp"

#include "MiniGame/BlackJack/Common/variable_spliter.hpp"

namespace blackjack {

namespace {
std::unique_ptr<GameVars>& slot() {
    static std::unique_ptr<GameVars> vars;
    return vars;
}
}  // namespace

GameVars::GameVars() : var_splitter(std::make_shared<variable_spliter>()) {}

GameVars& GameVars::self() {
    if (!slot()) slot().reset(new GameVars());
    return *slot();
}

// Destroys the old object, so a reference kept from an earlier self() dangles afterwards.
void GameVars::renewForTests() {
    slot().reset(new GameVars());
}

}  // namespace blackjack

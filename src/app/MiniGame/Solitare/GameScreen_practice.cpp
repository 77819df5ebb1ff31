// Practice tables: dealt only from seeds the solver can win, played for no coins (no start or
// result report), with a hint that follows the solver's line when it finds one quickly.

#include <cmath>

#include "MiniGame/Solitare/GameScreen.hpp"
#include "rules/solitaire/solver_uses.hpp"

namespace {
/// The idle hint runs on the frame's thread: a small budget keeps the frame on time.
solitaire::SolverLimits hint_limits() {
    solitaire::SolverLimits l;
    l.maxStates = 20'000;
    l.maxTime = std::chrono::milliseconds(30);
    return l;
}
solitaire::SolverLimits seed_limits() {
    solitaire::SolverLimits l;
    l.maxStates = 50'000;
    l.maxTime = std::chrono::milliseconds(60);
    return l;
}
}  // namespace

void GameScreen::dealPractice() {
    // The app's own draws pick where to start looking; the table is dealt from the first seed
    // found winnable, as a round's seed would deal it.
    auto from = static_cast<std::uint64_t>(std::floor(rt_.random().next() * 9007199254740992.0));
    useRoundSeed(solitaire::winnable_seed(from, variant.noOfOpenCardShow, seed_limits()));
    dealAfterStart();
    showPracticeFigures();
}

void GameScreen::showPracticeFigures() {
    for (const char* figure : {"gameDetails_mc.totalBet_txt", "gameover_mc.coins_txt", "Coin_Details_mc.coins_txt",
                               "Coin_Details_mc.TimeBonus_txt", "Coin_Details_mc.Bonus_txt"})
        setText(figure, "0");
}

solitaire::Hint GameScreen::idleHint() const {
    if (practice_) return solitaire::solver_hint(round_.table(), hint_limits());
    return solitaire::find_hint(round_.table());
}

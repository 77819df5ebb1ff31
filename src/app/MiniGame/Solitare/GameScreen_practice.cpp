// Practice tables: dealt only from seeds the solver can win, played for no coins (no start or
// result report), with a hint that follows the solver's line when it finds one quickly. Both
// searches run off the frame's thread.

#include <cmath>

#include "MiniGame/Solitare/BackgroundSolve.hpp"
#include "MiniGame/Solitare/GameScreen.hpp"
#include "rules/solitaire/solver_uses.hpp"

namespace {
/// The hint should come while the player is still idle: a small budget.
solitaire::SolverLimits hint_limits() {
    solitaire::SolverLimits l;
    l.maxStates = 20'000;
    l.maxTime = std::chrono::milliseconds(100);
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
    auto seed = std::make_shared<std::uint64_t>(from);
    setText("notice_txt", "Finding a deal that can be won...");
    if (practiceJob_) practiceJob_->cancel();
    practiceJob_ = BackgroundSolve::start(
        rt_,
        [seed, from, draw = variant.noOfOpenCardShow](const std::atomic<bool>& stop) {
            solitaire::SolverLimits l = seed_limits();
            l.stop = &stop;
            *seed = solitaire::winnable_seed(from, draw, l);
        },
        [this, seed] {
            setText("notice_txt", "");
            useRoundSeed(*seed);
            dealAfterStart();
            showPracticeFigures();
        });
}

void GameScreen::showPracticeFigures() {
    for (const char* figure : {"gameDetails_mc.totalBet_txt", "gameover_mc.coins_txt", "Coin_Details_mc.coins_txt",
                               "Coin_Details_mc.TimeBonus_txt", "Coin_Details_mc.Bonus_txt"})
        setText(figure, "0");
}

void GameScreen::onShowAutoHint() {
    if (!practice_) {
        pulseHint(solitaire::find_hint(round_.table()));
        return;
    }
    // The table is read now; the hint shows only if nothing has been done since.
    auto table = std::make_shared<const solitaire::Table>(round_.table());
    auto hint = std::make_shared<solitaire::Hint>();
    if (practiceJob_) practiceJob_->cancel();
    practiceJob_ = BackgroundSolve::start(
        rt_,
        [table, hint](const std::atomic<bool>& stop) {
            solitaire::SolverLimits l = hint_limits();
            l.stop = &stop;
            *hint = solitaire::solver_hint(*table, l);
        },
        [this, hint, actions = round_.log().size()] {
            if (round_.log().size() == actions && !over_) pulseHint(*hint);
        });
}

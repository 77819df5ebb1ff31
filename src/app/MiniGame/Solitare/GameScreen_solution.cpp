// The deal seen after the round: the result panels' verdict, the solver's line stepped through
// on the table (forward and back, each move's cards gliding to their places), and the table
// put back as the round left it.

#include <map>

#include "MiniGame/Solitare/GameScreen.hpp"
#include "MiniGame/Solitare/BackgroundSolve.hpp"
#include "MiniGame/Solitare/SolutionReplay.hpp"
#include "runtime/clip.hpp"

namespace {
/// Enough for most deals; the panel shows the verdict when it comes, a second or two at most.
solitaire::SolverLimits after_round_limits() {
    solitaire::SolverLimits l;
    l.maxStates = 500'000;
    l.maxTime = std::chrono::milliseconds(3000);  // a safety: the positions bound it first
    return l;
}
const char* kResultPanels[] = {"gameover_mc", "Coin_Details_mc"};

/// Whether every card of the deal is known (a coin round's deal is told once it is settled).
bool whole(const solitaire::Table& t) {
    for (int id = 0; id < solitaire::kListCount; ++id)
        for (const auto& c : t.list(id))
            if (!c.known()) return false;
    return true;
}
}  // namespace

void GameScreen::showVerdict() {
    if (!dealt_) return;
    for (const char* panel : kResultPanels) {
        std::string at = panel;
        setText(at + ".verdict_txt", "Finding out whether this deal could be won...");
        if (rt::Element* b = el(at + ".solution_btn")) b->visible = false;
    }
    // Only now, with the round over, is the whole deal read; a coin round's comes once the
    // web host has settled it (askWholeDeal).
    if (!whole(*dealt_)) return;
    if (verdictJob_) verdictJob_->cancel();
    verdictJob_ = BackgroundSolve::verdict(rt_, *dealt_, after_round_limits(),
                                           [this](const solitaire::Verdict& v) { putVerdict(v); });
}

void GameScreen::putVerdict(const solitaire::Verdict& v) {
    solution_ = std::make_unique<SolutionReplay>(*dealt_, v);
    for (const char* panel : kResultPanels) {
        std::string at = panel;
        setText(at + ".verdict_txt", solution_->verdictText());
        if (rt::Element* b = el(at + ".solution_btn")) b->visible = solution_->hasLine();
        listen((at + ".solution_btn").c_str(), solution_->hasLine(), &GameScreen::onShowSolution);
    }
}

void GameScreen::onShowSolution(rt::Event& e) {
    if (!solution_ || !e.currentTarget || !e.currentTarget->parent()) return;
    solutionFrom_ = e.currentTarget->parent()->name;
    if (rt::Element* panel = el(solutionFrom_)) panel->visible = false;
    ended_ = round_.table();
    solution_->rewind();
    showSolutionStep();
    if (rt::Element* bar = el("solution_mc")) {
        bringToFront(bar);
        bar->visible = true;
    }
    listen("solution_mc.next_btn", true, &GameScreen::onSolutionStep);
    listen("solution_mc.prev_btn", true, &GameScreen::onSolutionStep);
    listen("solution_mc.close_btn", true, &GameScreen::onSolutionClose);
}

void GameScreen::onSolutionStep(rt::Event& e) {
    if (!solution_ || !e.currentTarget) return;
    bool moved = e.currentTarget->name == "next_btn" ? solution_->forward() : solution_->back();
    if (moved) showSolutionStep();
}

void GameScreen::showSolutionStep() {
    // The cards glide from where the last step left them, so that each move can be followed.
    std::map<std::string, rt::Point> before;
    for (const auto& [name, card] : cards_) before[name] = rt::Point{card->x, card->y};
    layOut(solution_->table());
    for (const auto& [name, card] : cards_) {
        auto was = before.find(name);
        if (was == before.end() || (was->second.x == card->x && was->second.y == card->y)) continue;
        rt::TweenTo to;
        to.x = card->x;
        to.y = card->y;
        card->x = was->second.x;
        card->y = was->second.y;
        rt::TweenOptions o;
        o.seconds = 0.3;
        o.ease = rt::ease::quartOut;
        rt_.tweens().to(card, to, o);
    }
    setText("solution_mc.step_txt", solution_->stepText());
    if (rt::Element* prev = el("solution_mc.prev_btn")) prev->alpha = solution_->step() > 0 ? 1 : 0.5;
    if (rt::Element* next = el("solution_mc.next_btn")) next->alpha = solution_->step() < solution_->steps() ? 1 : 0.5;
    if (rt::Element* bar = el("solution_mc")) bringToFront(bar);
}

void GameScreen::onSolutionClose(rt::Event&) {
    listen("solution_mc.next_btn", false, &GameScreen::onSolutionStep);
    listen("solution_mc.prev_btn", false, &GameScreen::onSolutionStep);
    listen("solution_mc.close_btn", false, &GameScreen::onSolutionClose);
    if (rt::Element* bar = el("solution_mc")) bar->visible = false;
    if (ended_) layOut(*ended_);
    if (rt::Element* panel = el(solutionFrom_)) {
        bringToFront(panel);
        panel->visible = true;
    }
}

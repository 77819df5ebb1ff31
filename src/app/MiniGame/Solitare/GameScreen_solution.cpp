// The deal seen after the round: the result panels' verdict, the solver's line stepped through
// on the table (forward and back), and the table put back as the round left it.

#include "MiniGame/Solitare/GameScreen.hpp"
#include "MiniGame/Solitare/SolutionReplay.hpp"
#include "common/Globe.hpp"
#include "runtime/clip.hpp"
#include "runtime/text_field.hpp"

namespace {
/// Enough for most deals, short enough (well under a second) to pass as the panel opens.
solitaire::SolverLimits after_round_limits() {
    solitaire::SolverLimits l;
    l.maxStates = 200'000;
    l.maxTime = std::chrono::milliseconds(3000);  // a safety: the positions bound it first
    return l;
}
const char* kResultPanels[] = {"gameover_mc", "Coin_Details_mc"};
}  // namespace

void GameScreen::showVerdict() {
    if (!dealt_) return;
    // Only now, with the round over, is the whole deal read.
    solution_ = std::make_unique<SolutionReplay>(*dealt_, after_round_limits());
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
    layOut(solution_->table());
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

void GameScreen::tellVerdictOnLeaving() {
    if (!dealt_ || over_) return;
    // No panel follows a round left: the lobby's message line says it.
    SolutionReplay left(*dealt_, after_round_limits());
    if (rt::Clip* root = Globe::self().realStage)
        if (auto* line = dynamic_cast<rt::TextField*>(root->getChildByName("msg_txt")))
            line->text = left.verdictText("The deal you left");
}

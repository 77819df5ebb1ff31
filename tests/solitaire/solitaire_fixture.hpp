#pragma once
// A solitaire table on the headless runtime, with positions built from short card names
// ("7H" is the seven of hearts; suits D, C, H, S are 1 to 4).

#include "MiniGame/Solitare/GameScreen.hpp"
#include "support/app_fixture.hpp"

/// Records the hooks the round flow and the bonus game will fill.
class TestScreen : public GameScreen {
public:
    using GameScreen::GameScreen;
    int gameOvers = 0;
    bool lastWon = false;
    std::vector<std::string> bonusStarts;

protected:
    void onGameOver(bool won) override {
        ++gameOvers;
        lastWon = won;
    }
    void startBonusGame(CardBase& card) override { bonusStarts.push_back(card.type); }
};

inline std::string card(const std::string& s) {
    std::string rank = s.substr(0, s.size() - 1);
    char suit = s.back();
    int su = suit == 'D' ? 1 : suit == 'C' ? 2 : suit == 'H' ? 3 : 4;
    int r = rank == "A" ? 1 : rank == "J" ? 11 : rank == "Q" ? 12 : rank == "K" ? 13 : std::stoi(rank);
    return "card_" + std::to_string(su) + "_" + std::to_string(r);
}
inline GameScreen::Placed up(const std::string& s) {
    return {card(s), true};
}
inline GameScreen::Placed down(const std::string& s) {
    return {card(s), false};
}

class SolitaireTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        start();
        runtime->advanceFrames(1);
    }
    void TearDown() override {
        screen.reset();  // a screen lives within its runtime
        AppFixture::TearDown();
    }
    TestScreen& open(int draw = 1) {
        const auto& v = draw == 3 ? SolitaireVariant::drawThree() : SolitaireVariant::drawOne();
        screen = std::make_shared<TestScreen>(*runtime, v);
        root().getChildByName("holder_mc")->addChild(screen);
        screen->showTableOnly();
        return *screen;
    }
    TestScreen& openAt(const std::map<std::string, std::vector<GameScreen::Placed>>& position, int draw = 1) {
        open(draw).setPosition(position);
        return *screen;
    }
    GameScreen::CardList& list(const std::string& name) { return screen->getArr(name); }
    std::vector<std::string> types(const std::string& name) {
        std::vector<std::string> out;
        for (auto& c : list(name)) out.push_back(c->type);
        return out;
    }
    /// Taps the visible strip at the top of a card (covered cards show only that much).
    void tapCard(const CardBase& c) { runtime->input().tap({c.x, c.y - 30}); }
    void tapTop(const std::string& name) { tapCard(*list(name).back()); }
    /// Presses a card's top strip, moves the finger in a few steps until the card's middle
    /// would lie at `to` (stage units), and lets go there.
    void dragCard(const CardBase& c, rt::Point to) {
        const rt::Point grip{c.x, c.y - 30};
        runtime->input().pointerDown(grip);
        const rt::Point end{to.x, to.y - 30};
        for (int step = 1; step <= 4; ++step) {
            runtime->input().pointerMove({grip.x + (end.x - grip.x) * step / 4, grip.y + (end.y - grip.y) * step / 4});
            runtime->advanceFrames(1);
        }
        runtime->input().pointerUp(end);
    }
    /// Drags a card over the top card of `list`, or over its spot when it is empty.
    void dragOnto(const CardBase& c, const std::string& name) {
        const auto& target = list(name);
        const rt::Element& at = target.empty() ? screen->getMcFromArrStr(name) : *target.back();
        dragCard(c, {at.x, at.y + 10});
    }
    void tapStock() { tap("getMore_mc"); }
    void settle(double ms = 1000) { runtime->advance(ms); }
    int moves() const { return screen->noOfMoves; }

    std::shared_ptr<TestScreen> screen;
};

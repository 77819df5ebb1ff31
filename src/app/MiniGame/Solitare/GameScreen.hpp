#pragma once
// The solitaire game screen: it shows the table that the rules model decides (deal, moves,
// stock, undo), and runs the round around it: betting, the clock, the reports, hints,
// auto-complete and the bonus game. One implementation serves both variants.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MiniGame/Solitare/CardBase.hpp"
#include "MiniGame/Solitare/SolitaireVariant.hpp"
#include "common/sound_controller.hpp"
#include "rules/solitaire/hint.hpp"
#include "rules/solitaire/round.hpp"
#include "rules/table_limits.hpp"
#include "runtime/input.hpp"
#include "runtime/runtime.hpp"

class BackgroundVerdict;
class BonusGame;
class SolutionReplay;
namespace solitaire {
struct Verdict;
}

class GameScreen : public rt::Element {
public:
    using CardList = std::vector<std::shared_ptr<CardBase>>;
    /// Raised to ask the holder for a fresh round.
    static inline const std::string GAME_OVER = "GAME_OVER";

    GameScreen(rt::Runtime& rt, const SolitaireVariant& variant);
    ~GameScreen() override;

    const SolitaireVariant& variant;
    const int noOfOpenCardShow;

    // ---- the table ----
    /// The list of that name, or a new empty list for any other name.
    CardList& getArr(const std::string& name);
    /// The list's spot, or a new empty element at (0, 0) for any other name.
    rt::Element& getMcFromArrStr(const std::string& name);
    static const std::vector<std::string>& listNames();
    /// The round the screen shows: its table, its bonus game, its log and what it settles.
    const solitaire::Round& round() const { return round_; }
    const solitaire::Table& table() const { return round_.table(); }
    /// The round's moves as the result report carries them.
    const solitaire::MoveLog& moveLog() const { return round_.log(); }

    // ---- the deal ----
    /// Deals the round's cards from `seed` (the server's), or from the app's own random
    /// source when there is none.
    void useRoundSeed(std::optional<std::uint64_t> seed) { seed_ = seed; }
    /// Deals a new round and shows it.
    void setInitCards();
    /// The deck in building order, as card names, in soltaireCards.
    void prepareCards();
    /// Shuffles soltaireCards with the app's draws, the way a deal shuffles its deck.
    void setRan();
    /// Puts the round's dealt table on the screen, off the stage to fly in.
    void displayCards();
    void startingAnimation();
    void enableStage();
    std::vector<std::string> soltaireCards;
    /// The running index (0..27) of the deal that carries the star, or -1 when none does.
    int starIndex() const { return round_.table().starIndex(); }

    // ---- the rules ----
    std::string getBestMatch(CardBase& card, bool doMoveAuto = true);
    std::string isHitMatchWithCard(CardBase& card);
    /// Moves the run from `card` to the list `to` and places it there at once (the release
    /// test's move); false when the rules do not allow it.
    bool placeCard(CardBase& card, const std::string& to) {
        return moveRun(card, solitaire::list_by_name(to), false, false);
    }
    void addMoveCnt();
    void changeOpenCard();
    void arrageOpenDeckCard();
    void disableScreen();
    void enableScreen();
    bool inputEnabled() const { return mouseChildren; }

    // ---- dragging (setting `solitaire_drag`; off, the table plays by taps alone) ----
    bool dragAllowed() const { return dragOn_; }
    /// The cards following the pointer, bottom card first (empty when none is held).
    std::vector<std::string> draggedCards() const;

    // ---- undo ----
    void undoMoves();

    std::vector<rt::Record> movementHistory;
    int noOfMoves = 0;
    /// Ticks since the last counted move (the hint search runs on every tenth).
    unsigned _autoHintTimeCnt = 0;

    /// A position to play from, list by list, bottom card first (tests): cards lie at rest,
    /// face up or down as given, and the screen takes input at once.
    struct Placed {
        std::string type;
        bool faceUp;
        bool star = false;
    };
    void setPosition(const std::map<std::string, std::vector<Placed>>& lists);

    /// Puts the panels as they are once a round runs (no betting bar, no top bar).
    void showTableOnly();

    // ---- the round ----
    const double minimumBet = static_cast<double>(solitaire::Round::kBet.min),
                 maximumBet = static_cast<double>(solitaire::Round::kBet.max);
    double totalBet = 100;
    static constexpr unsigned gamePlaySec = solitaire::Round::kClockSeconds;
    int gameTime = solitaire::Round::kClockSeconds;
    bool DEAL = false;
    /// The round's result request (asked again until answered; a new Deal waits for it).
    static constexpr const char* kResultService = "palvena/palvena_game_play/gamePlayComplete";
    bool closegame = false;
    /// Shows the screen in its betting state (called once it is on the stage).
    void start();
    virtual void onGameOver(bool won);
    /// Stops the round clock.
    void stopTimer();
    bool clockRunning() const { return timer_ && timer_->running(); }
    /// What the round settles by the app's own reckoning, once it has ended (the result panel
    /// shows the server's figures, which must be the same).
    const std::optional<solitaire::Settlement>& settlement() const { return settlement_; }

    // ---- hints and auto-complete ----
    void onShowAutoHint();
    void highlightAnimation(rt::Element& e);
    void checkAutoComplete();
    void askAutoCompleteGame();

    // ---- practice tables ----
    /// Set in the lobby (setting `solitaire_practice`): winnable deals, no coins.
    bool practice() const { return practice_; }

    // ---- the deal after the round ----
    /// Solves the round's deal off the app's thread; the result panels say so meanwhile, then
    /// show the verdict.
    void showVerdict();
    /// The verdict come in: the result panels show it and offer its line.
    void putVerdict(const solitaire::Verdict& v);
    /// A round left before its end: the lobby's message line gets the deal's verdict.
    void tellVerdictOnLeaving();
    /// The solver's view of the deal once the round is over and the verdict is in (null before).
    const SolutionReplay* solution() const { return solution_.get(); }

    // ---- the bonus game ----
    void showBonusGame();
    /// The bonus game has closed (its panel is gone).
    void onBonusClosed();
    /// The bonus game's pick, taken by the round (nothing when no bonus game is open).
    std::optional<solitaire::Round::Pick> pickBonus();
    std::shared_ptr<BonusGame> _bonusGame;

protected:
    /// A star card is about to turn face-up (tests watch it).
    virtual void startBonusGame(CardBase& card);
    /// The table covers the whole stage: a tap that no card or button takes is the table's,
    /// so nothing beneath an open game ever gets it.
    bool hitContent(rt::Point) const override { return true; }

private:
    friend class GameScreenRound;
    // table
    void onCardMouseAction(rt::PointerEvent& e);
    // dragging
    /// A card pressed, its run, and once the pointer has moved far enough, the run lifted
    /// with each card's offset from the pointer.
    struct Drag {
        std::shared_ptr<CardBase> card;
        int from = -1;
        std::size_t index = 0;
        rt::Point pressedAt;
        bool lifted = false;
        double scale = 1;
        std::vector<std::pair<std::shared_ptr<CardBase>, rt::Point>> run;
    };
    void onCardPressed(rt::PointerEvent& e);
    void onDragMove(rt::PointerEvent& e);
    void onDragRelease(rt::PointerEvent& e);
    /// The pressed card and its run still lie where they were pressed, and the table plays.
    bool dragStillValid() const;
    void liftRun(rt::Point stagePoint);
    /// Ends the press: a lifted run let go over a list that takes it makes that move (as a
    /// tap's move is made, log and reports alike); anything else puts the cards back.
    void endDrag(bool drop);
    /// The list the lifted run overlaps most among those that take it, or -1.
    int dropTarget() const;
    void onClickMain(rt::Event& e);
    void onDealFrame(rt::Event& e);
    std::shared_ptr<CardBase> makeCard(const solitaire::Card& c, int list);
    void slideTo(CardBase& card, double x, double y, double seconds, rt::Ease ease);
    /// Moves the run from `card` to the list `to`; `animate` false places it at once.
    bool moveRun(CardBase& card, int to, bool animate, bool report);
    void shake(CardBase& card);
    void laterEnable(double ms);
    void findSpots();
    /// Makes the display lists follow the model's list `id`.
    void sync(int id);
    /// Turns the cards of list `id` to the faces the model gives them.
    void syncFaces(int id);
    /// Where card `index` of list `id` rests (a pile's fan tightened to keep it on the stage).
    rt::Point restOf(int id, std::size_t index) const;
    /// Slides every card of a pile or foundation whose resting place changed.
    void relayout(int id, rt::Ease ease);
    void recordEntry();
    void afterMove(int from, int to, const solitaire::MoveOutcome& m);
    static bool atRest(const CardBase& card);
    int listOf(const CardBase& card) const;
    std::size_t indexOf(const CardBase& card) const;
    /// Lays the cards out at rest as `t` has them (replacing the table).
    void layOut(const solitaire::Table& t);
    // practice and the solver
    void dealPractice();
    /// A practice table's bet, loss and winnings all show 0.
    void showPracticeFigures();
    solitaire::Hint idleHint() const;
    void onShowSolution(rt::Event& e);
    void onSolutionStep(rt::Event& e);
    void onSolutionClose(rt::Event& e);
    void showSolutionStep();
    // round
    void addBettingFun();
    void onClickBet(rt::Event& e);
    void onClickDeal(rt::Event& e);
    /// The start request and the bet taken from the balance.
    void startRound();
    void onCoinAlertOk(rt::Event& e);
    void onStartAnswer(const rt::Record& answer);
    /// The bet buttons and Deal take taps (and look it) or not.
    void armBetting(bool on);
    /// The server opened the round: the bet is taken, the bars leave, the clock starts.
    void beginRound();
    void dealAfterStart();
    void startTimer();
    void onTimerRunning(rt::Event& e);
    void topHud(rt::Event& e);
    void hudTimer(rt::Event& e);
    void showFigures();
    void sendResult(const std::string& status, int timeFinish, bool thenLevel, int award);
    void onResultAnswer(const rt::Record& answer);
    /// The result panel shows the server's figures, or that the result is still being asked.
    void showResultFigures();
    void restart_again(rt::Event& e);
    void Coin_ok(rt::Event& e);
    void gameOverClose(rt::Event& e);
    void goBack(rt::Event& e);
    void close_game(rt::Event& e);
    void Facebook_Share(rt::Event& e);
    void onClickAutoComplete(rt::Event& e);
    void postClose();
    void setRootInput(bool on);
    void listen(const char* path, bool on, void (GameScreen::*fn)(rt::Event&));
    rt::Element* el(const std::string& path);
    void setText(const std::string& path, const std::string& text);

    rt::Runtime& rt_;
    sound_controller sounds_;
    /// The app's own draws, for a round dealt without the server's seed.
    solitaire::Draw appDraw() const;
    solitaire::Round round_;
    std::optional<std::uint64_t> seed_;
    std::map<std::string, std::shared_ptr<CardBase>> cards_;
    std::map<std::string, CardList> lists_;
    std::map<std::string, rt::Element*> spots_;
    CardList scratch_;
    std::shared_ptr<rt::Element> scratchSpot_;
    bool isCardMoveMatched_ = false;
    const bool dragOn_;
    std::optional<Drag> drag_;
    bool dropTookClick_ = false;  ///< the click that follows a drop is the drop's, not a tap
    int dealFrames_ = -1;
    std::uint64_t layoutCall_ = 0, enableCall_ = 0, gameOverCall_ = 0;
    bool gameOverPending_ = false, over_ = false, timeUpInBonus_ = false;
    std::unique_ptr<rt::Timer> timer_, hud_Timer_;
    int timer_count = 0;
    std::optional<rt::Record> result_;  ///< the result answer's figures
    std::optional<solitaire::Settlement> settlement_;
    bool resultRetrying_ = false;       ///< the result request failed and is made again
    std::shared_ptr<class FaceBook_share> share_;
    const bool practice_;
    std::optional<solitaire::Table> dealt_, ended_;  ///< the table as dealt, and as the round left it
    std::unique_ptr<SolutionReplay> solution_;
    std::shared_ptr<BackgroundVerdict> verdictJob_;  ///< the after-round solve under way
    std::string solutionFrom_;  ///< the result panel the solution was opened from
};

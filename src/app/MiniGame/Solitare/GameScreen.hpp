#pragma once
// The solitaire game screen: the thirteen card lists, the deal, the rules of play and undo.
// One implementation serves both variants; the variant says how many cards a stock tap turns.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MiniGame/Solitare/CardBase.hpp"
#include "MiniGame/Solitare/SolitaireVariant.hpp"
#include "common/sound_controller.hpp"
#include "runtime/input.hpp"
#include "runtime/runtime.hpp"

class GameScreen : public rt::Element {
public:
    using CardList = std::vector<std::shared_ptr<CardBase>>;

    GameScreen(rt::Runtime& rt, const SolitaireVariant& variant);
    ~GameScreen() override;

    const SolitaireVariant& variant;
    const int noOfOpenCardShow;

    // ---- the table ----
    /// The list of that name, or a new empty list for any other name.
    CardList& getArr(const std::string& name);
    /// The list's spot, or a new empty element at (0, 0) for any other name.
    rt::Element& getMcFromArrStr(const std::string& name);
    /// Where the next card put on `list` lands: a foundation's spot exactly; elsewhere the
    /// spot plus 30 for every face-up and 10 for every face-down card already on it.
    rt::Point getBestMovePos(const CardList& list, const rt::Element& spot) const;
    static const std::vector<std::string>& listNames();

    // ---- the deal ----
    void setInitCards();
    void prepareCards();
    void setRan();
    void displayCards();
    void startingAnimation();
    void enableStage();
    std::vector<std::string> soltaireCards;
    /// The running index (0..27) of the deal that carries the star, or -1 when none does.
    int starIndex() const { return starIndex_; }

    // ---- the rules ----
    std::string getBestMatch(CardBase& card, bool doMoveAuto = true);
    std::string isHitMatchWithCard(CardBase& card);
    /// Whether the list named `name` accepts `card` on top.
    bool accepts(const std::string& name, const CardBase& card);
    void swapCard(CardBase& card, CardList& from, std::size_t index, const std::string& toName, bool keepDisplayed);
    void setUndoData(const std::string& toName, const std::string& fromName, int cardsMoved);
    void addMoveCnt();
    void changeOpenCard();
    void arrageOpenDeckCard();
    void disableScreen();
    void enableScreen();
    bool inputEnabled() const { return mouseChildren; }

    // ---- undo ----
    void undoMoves();
    void undoToOpenDeck(CardList& list);

    std::vector<rt::Record> movementHistory;
    int noOfMoves = 0;
    /// Ticks since the last counted move (the hint search reads it).
    int hintIdleCount = 0;

    /// A position to play from, list by list, bottom card first (tests and replays): cards lie
    /// at rest, face up or down as given, and the screen takes input at once.
    struct Placed {
        std::string type;
        bool faceUp;
        bool star = false;
    };
    void setPosition(const std::map<std::string, std::vector<Placed>>& lists);

    /// Puts the panels as they are once a round runs (no betting bar, no top bar).
    void showTableOnly();

protected:
    /// The end of the round; `won` when every card reached a foundation.
    virtual void onGameOver(bool won);
    /// A star card is about to turn face-up.
    virtual void startBonusGame(CardBase& card);
    /// After each counted move (the auto-complete test).
    virtual void checkAutoComplete() {}
    /// The table covers the whole stage: a tap that no card or button takes is the table's,
    /// so nothing beneath an open game ever gets it.
    bool hitContent(rt::Point) const override { return true; }

private:
    void onCardMouseAction(rt::PointerEvent& e);
    void onClickMain(rt::Event& e);
    void onDealFrame(rt::Event& e);
    std::shared_ptr<CardBase> makeCard(const std::string& type, const std::string& list, rt::Point rest);
    void slideTo(CardBase& card, double x, double y, double seconds, rt::Ease ease);
    void performMove(CardBase& card, const std::string& toName);
    void shake(CardBase& card);
    void laterEnable(double ms);
    /// Lying exactly where its move ends (not sliding, not shaking).
    static bool atRest(const CardBase& card);
    void findSpots();

    rt::Runtime& rt_;
    sound_controller sounds_;
    std::map<std::string, CardList> lists_;
    std::map<std::string, rt::Element*> spots_;
    CardList scratch_;
    std::shared_ptr<rt::Element> scratchSpot_;
    bool isCardMoveMatched_ = false;
    int dealFrames_ = -1;
    int starIndex_ = -1;
    std::uint64_t layoutCall_ = 0, enableCall_ = 0, gameOverCall_ = 0;
    bool gameOverPending_ = false;
};

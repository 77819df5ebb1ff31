#pragma once
// The solitaire table without any display: the thirteen lists, the deal, which moves are
// legal, the best move for a tap, the stock, the move history and undo. The game screen
// shows what this decides; the web host replays a round's moves on it.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "rules/solitaire/card.hpp"

namespace solitaire {

/// One entry of the move history.
struct Entry {
    enum class Kind { Draw, Recycle, Move } kind = Kind::Move;
    int cardOpen = 0;          ///< Draw: cards turned
    bool openNewCard = false;  ///< Move from a pile: a face-down card was turned up
    int count = 1;             ///< Move: cards moved
    int from = -1, to = -1;
    /// "closeDeckToOpenDeck", "openDeckToCloseDeck" or "<from kind>_<to kind>".
    std::string action() const;
};

/// What a move did to its source pile, for the bonus game and its status.
struct MoveOutcome {
    bool done = false;
    int cards = 0;
    bool exposed = false;      ///< a face-down card of the source pile turned up
    bool exposedStar = false;  ///< ... and it carries the star
    bool faceUpLeft = false;   ///< the source pile's top card was already face-up
};

using Draw = std::function<double()>;

class Table {
public:
    using List = std::vector<Card>;
    /// `drawCount`: cards a stock tap turns (1 or 3).
    explicit Table(int drawCount);

    int drawCount() const { return drawCount_; }
    const List& list(int id) const { return lists_.at(static_cast<std::size_t>(id)); }

    // ---- the deal ----
    /// The 52 cards in building order (suit 1 ace to king, then suit 2, ...).
    static List deck();
    /// Draws one card after another out of `cards` (index round(r × (n − 1))).
    static List shuffle(List cards, const Draw& r);
    /// The same draws for any `n` things: the old places in their new order.
    static std::vector<std::size_t> shuffle_order(std::size_t n, const Draw& r);
    /// Deals a shuffled deck: piles of 1 to 7 cards, the rest to the stock; the star goes to the
    /// first card after running index `starThreshold` that will not lie face-up.
    void deal(const List& shuffled, int starThreshold);
    /// Builds, shuffles and deals with the draws of `r`, the star threshold drawn last.
    void dealFrom(const Draw& r);
    /// Deals 52 cards nobody has been told of yet, in the deal's places (each with its slot).
    void dealUnknown();
    /// Tells the card of `slot` what it is; false when no card has that slot, or when it is
    /// already known as another card.
    bool learn(int slot, int suit, int rank);
    /// Puts the star on the card of `slot` (a face-down pile card).
    void markStar(int slot);
    /// The running index (0..27) of the star card, or -1.
    int starIndex() const { return starIndex_; }
    /// Lays the lists out as given (tests and set positions).
    void setPosition(const std::array<List, kListCount>& lists);

    // ---- the rules ----
    /// Whether `to` takes `c` next; never an unknown card, never onto one.
    bool accepts(int to, const Card& c) const;
    /// The best destination for the card at `index` of `from` and the cards on it: a
    /// foundation first when it lies alone, then the first pile; -1 when there is none.
    int bestMove(int from, std::size_t index) const;
    /// Whether the run from `index` of `from` may go to `to`.
    bool canMove(int from, std::size_t index, int to) const;
    /// Moves the run and records it; nothing happens (done false) when the move is not legal.
    MoveOutcome move(int from, std::size_t index, int to);
    /// A tap on the stock: turns up to drawCount cards (their number), or recycles the waste
    /// when the stock is empty (0). Recorded either way.
    int tapStock();
    /// Takes back the last entry; false when the history is empty.
    bool undo();
    const std::vector<Entry>& history() const { return history_; }

    // ---- the end of the round ----
    bool allFoundationsFull() const;
    /// No face-down or unknown card in the tableau, stock and waste empty, and cards still to play.
    bool autoCompleteReady() const;
    /// The suit each foundation takes: its own when it holds cards; the empty ones, in order,
    /// the suits nobody holds, lowest first.
    std::array<int, 4> autoCompleteSuits() const;
    /// Sends every tableau card to the foundation of its suit.
    void autoComplete();

private:
    List& at(int id) { return lists_.at(static_cast<std::size_t>(id)); }
    void toWasteFromStock(bool faceUp);
    int drawCount_;
    std::array<List, kListCount> lists_;
    std::vector<Entry> history_;
    int starIndex_ = -1;
};

}  // namespace solitaire

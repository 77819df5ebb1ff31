#pragma once
// One solitaire round without any display: dealt from its seed, it takes the player's actions
// (moves, stock taps, undo, the auto-complete, the bonus pick), keeps their log, and says what
// the round is and what it settles. The game screen shows a round; the web host checks a
// reported one by applying its log to a new round dealt from the same seed.

#include <cstdint>
#include <optional>
#include <string>

#include "rules/awards.hpp"
#include "rules/payouts.hpp"
#include "rules/solitaire/move_log.hpp"
#include "rules/solitaire/reveal.hpp"
#include "rules/solitaire/round_clock.hpp"
#include "rules/solitaire/round_random.hpp"
#include "rules/solitaire/table.hpp"
#include "rules/table_limits.hpp"

namespace solitaire {

/// What a settled round pays back and the experience it earns.
struct Settlement {
    std::int64_t winning = 0, timeBonus = 0, bonus = 0;
    std::int64_t experience = 0;
    std::int64_t coins() const { return winning + timeBonus + bonus; }
    bool operator==(const Settlement&) const = default;
};

struct Replayed;

class Round {
public:
    static constexpr int kClockSeconds = kRoundSeconds;
    static constexpr int kBonusSeconds = kBonusPauseSeconds;
    static constexpr rules::StakeLimits kBet = rules::kSolitaireBet;
    /// The longest log a report may carry, in tokens.
    static constexpr std::size_t kMaxTokens = 20000;
    /// Foundation reports a round sends: one for each card that reaches a foundation by hand,
    /// each made twice (the report, and again once it is confirmed).
    static constexpr int kFoundationReports = 2 * 52;

    /// Deals from the round's seed; the bonus game draws from the same source afterwards.
    Round(std::uint64_t seed, int drawCount);
    /// Deals from another source of draws (a round the web host gave no seed).
    Round(Draw draw, int drawCount);
    /// A round that starts from a laid-out table (set positions); bonus draws come from `draw`.
    static Round at(const Table& position, Draw draw);
    /// A round whose cards are not known here: every card is unknown until `learn` tells of it,
    /// and the bonus game's cards come the same way (the app's round of a coin table, whose
    /// deal stays on the web host).
    static Round unknown(int drawCount);

    // ---- actions: each is logged when it was taken ----
    /// Moves the run from `index` of `from` to `to`; nothing happens when it is not legal.
    /// Laying the star bare opens the bonus game, once a round.
    MoveOutcome move(int from, std::size_t index, int to);
    /// A stock tap: the cards turned, or 0 for a recycle.
    int tapStock();
    /// Takes back the last table entry; false when there is none.
    bool undo();
    /// Sends the tableau home; false unless the table allows it.
    bool autoComplete();
    using Pick = BonusPick;
    /// The bonus game's pick; nothing when no bonus game is open. In a round of unknown cards
    /// the pick is taken (and logged) at once, and its outcome (openCard 0 until then) comes
    /// with `learn`.
    std::optional<Pick> pickBonus();
    /// The bonus game closed by its countdown without a pick (nothing to log).
    void closeBonus() { bonusOpen_ = false; }

    // ---- what it is told ----
    /// Takes in what the web host told of the round: the cards by slot, the star, the bonus
    /// game's cards. False when it disagrees with what is known here (nothing is then taken).
    bool learn(const Reveal& r);
    /// Whether a card lies face-up unknown, or the bonus game waits for a card: the web host
    /// has something to tell.
    bool awaitsReveal() const;
    /// Whether the round's cards are told from outside (made by `unknown`).
    bool told() const { return told_; }
    /// The last pick's outcome, once known.
    const std::optional<Pick>& lastPick() const { return lastPick_; }
    /// What this round, knowing its deal, tells of itself: every face-up card, the star, the
    /// bonus game's cards as far as they have been drawn.
    Reveal reveal() const;

    // ---- what the round is ----
    const Table& table() const { return table_; }
    const MoveLog& log() const { return log_; }
    bool bonusOpen() const { return bonusOpen_; }
    /// The rank of the bonus game's shown card (0 before it opened).
    int bonusBase() const { return bonusBase_; }
    int bonusGames() const { return bonusGames_; }
    /// 1 after a won pick, 0 after a lost one or once a move leaves a face-up card on top.
    int bonusStatus() const { return bonusStatus_; }
    bool complete() const { return table_.allFoundationsFull(); }
    /// No more actions: every foundation is full, or the auto-complete ran.
    bool over() const { return complete() || autoCompleted_; }
    int stockTaps() const { return stockTaps_; }
    bool autoCompleted() const { return autoCompleted_; }
    /// The least time, in seconds, in which this round can honestly have been played.
    std::int64_t shortestSeconds() const;

    // ---- what it settles ----
    /// How the round ended: its table completed, its time ran out, or the player left it.
    enum class End { Won, TimeUp, Left };
    /// A won round with a complete table pays back twice the bet, a tenth of the bet for each
    /// whole minute left (at most ten) and the bet again for a won bonus pick, and earns the
    /// win award; a round whose time ran out earns the loss award; a round left earns nothing.
    /// `payouts` may set other multiples of the bet (the defaults are these).
    Settlement settle(std::int64_t bet, End end, int minutesLeft, const rules::SolitairePayouts& payouts = {}) const;

    // ---- replay ----
    /// One action as its log token gives it; the reason it cannot be taken, or "".
    std::string apply(const Token& token);
    /// The round dealt from `seed` with every action of `log` taken, in order.
    static Replayed replay(std::uint64_t seed, int drawCount, const std::string& log,
                           std::size_t maxTokens = kMaxTokens);

private:
    explicit Round(int drawCount) : table_(drawCount) {}
    double draw() { return random_ ? random_->next() : external_(); }
    void deal();

    Table table_;
    MoveLog log_;
    bool told_ = false, pickPending_ = false;
    std::optional<Pick> lastPick_;
    std::optional<RoundRandom> random_;
    Draw external_;
    bool bonusOpen_ = false, autoCompleted_ = false;
    int bonusBase_ = 0, bonusGames_ = 0, bonusStatus_ = 0, stockTaps_ = 0;
};

struct Replayed {
    std::optional<Round> round;  ///< every action taken
    std::string error;           ///< why not: "move N: ..."
};

}  // namespace solitaire

namespace rules {
namespace solitaire = ::solitaire;
}

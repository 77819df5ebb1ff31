#pragma once
// Klondike as the README tells it, written apart from the game's own rules so that tests can
// check the replay against something that is not the replay: the deal from a round's seed, and
// for every token of a move log whether it is legal (and, when not, which rule it breaks) and
// what it does. Lists go by their log letters: '1'..'7' the piles, 'a'..'d' the foundations,
// 'w' the waste, 's' the stock (which no move names).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

struct Card {
    int suit = 0;  ///< 1 diamonds, 2 clubs, 3 hearts, 4 spades
    int rank = 0;  ///< 1 ace .. 13 king
    bool up = false;
    bool star = false;
    bool operator==(const Card&) const = default;
};

/// What a token is: legal, or the first rule it breaks.
enum class Verdict {
    Legal,
    NotAToken,
    RoundOver,            ///< anything after the last card went home or the auto-complete
    NoCards,              ///< a move of no cards
    MoreThanHeld,         ///< more cards than the source holds
    SameList,             ///< a move onto its own list
    NotADestination,      ///< onto the waste
    FaceDown,             ///< the run reaches a face-down card
    RunFromOnePlaceOnly,  ///< more than one card off the waste or a foundation
    RunToFoundation,      ///< more than one card onto a foundation
    EmptyPileNeedsKing,
    PileSameSuit,
    PileSameColour,  ///< same colour, other suit
    PileWrongRank,   ///< other colour, but not one rank below
    EmptyFoundationNeedsAce,
    FoundationOtherSuit,
    FoundationWrongRank,
    DrawFromEmptyStock,
    RecycleWithStock,
    UndoWithNothing,
    BonusPickWithoutGame,
    AutoCompleteTooEarly,
};
const char* verdict_name(Verdict v);

class Klondike {
public:
    /// The round the game deals for `seed`, turning `drawCount` (1 or 3) cards a draw.
    static Klondike deal(std::uint64_t seed, int drawCount);

    /// The first rule the token breaks, or Legal.
    Verdict check(const std::string& token) const;
    /// Every rule it breaks (empty when legal): a move can break several card rules at once.
    std::vector<Verdict> broken(const std::string& token) const;
    /// Plays a legal token; gives its verdict and changes nothing when it is not legal.
    Verdict play(const std::string& token);
    /// Every token worth asking about here: the stock, undo, bonus and finish tokens, and each
    /// move between lists of no cards, of each run of face-up cards and one more, of the whole
    /// list and of one more than it holds.
    std::vector<std::string> candidates() const;

    const std::vector<Card>& list(char name) const { return lists_[slot(name)]; }
    bool over() const { return over_; }
    bool complete() const;
    /// The last token turned up the star card: a bonus pick may follow.
    bool bonusOpen() const { return bonusOpen_; }
    bool autoCompleteReady() const;
    /// The lists as text, to tell positions apart.
    std::string key() const;

private:
    struct Move {
        char from = 0, to = 0;
        int count = 0;
    };
    static std::optional<Move> parse_move(const std::string& token);
    std::vector<Verdict> brokenByMove(const Move& m) const;
    void apply(const std::string& token);

    int drawCount_ = 1;
    using Lists = std::array<std::vector<Card>, 13>;
    static constexpr const char* kNames = "1234567abcdws";
    static std::size_t slot(char name) { return static_cast<std::size_t>(std::string_view(kNames).find(name)); }
    std::vector<Card>& at(char name) { return lists_[slot(name)]; }
    Lists lists_;
    /// Every earlier position, newest first, shared between copies (a search copies a lot).
    struct Past {
        Lists lists;
        std::shared_ptr<const Past> before;
    };
    std::shared_ptr<const Past> past_;
    bool bonusOpen_ = false;
    bool over_ = false;
    bool autoCompleted_ = false;
};

/// The tokens of a move log.
std::vector<std::string> tokens_of(const std::string& log);

/// `log` with one `kind` of illegal move put in at the first place along it where the position
/// offers one: the log up to there, then that move. "" when the log offers none.
std::string with_illegal_move(std::uint64_t seed, int drawCount, const std::string& log, Verdict kind);

}  // namespace model

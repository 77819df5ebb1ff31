#pragma once
// Andar Bahar's rules, free of any display: the deck, its shuffle, the draws a round's shuffle
// takes from the server's seed, and the deal from the joker to the first card of its rank.
// The app deals with them card by card; the web host replays a whole round to settle it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rules/shuffle.hpp"

namespace rules::andar_bahar {

/// The 52 art names in deck order: suits spade, heart, diamond, club; ranks 1 to 13.
std::vector<std::string> fresh_deck();

/// A uniform draw in [0, 1).
using Draw = std::function<double()>;

using rules::pick_index;
/// The shuffle every table deals by (rules/shuffle.hpp).
std::vector<std::string> shuffle(std::vector<std::string> deck, const Draw& draw);

/// A seed the web host may hand out: a server seed of the fair scheme (rules/fair/seeds.hpp).
bool is_seed(const std::string& s);
/// A fresh one, as the fair scheme makes them.
std::string new_seed();
/// The draws of round `round` (1, 2, ... within one game) of the game whose seed is `seed`:
/// the i-th draw is the first 52 bits of SHA-256("seed/round/i"), as a fraction.
Draw seeded_draws(const std::string& seed, std::int64_t round);
/// The shuffled deck of that round.
std::vector<std::string> round_deck(const std::string& seed, std::int64_t round);

/// Rank of an art name ("spade_12" → 12); 0 for a name that is no card.
int rank_of(const std::string& name);
/// Report code of an art name: the suit's first letter and the rank ("club_7" → "c7").
std::string code_of(const std::string& name);

enum class Side { None, Andar, Bahar };

/// One round's deal over a shuffled deck, taken from its end: the joker first, then Bahar,
/// Andar, Bahar ... until a card matches the joker's rank.
class Deal {
public:
    struct Step {
        std::string card;
        Side to = Side::None;  ///< None for the joker
        bool match = false;
    };
    explicit Deal(std::vector<std::string> shuffled) : deck_(std::move(shuffled)) {}
    bool over() const { return winner_ != Side::None || next_ >= deck_.size(); }
    /// Deals the next card; an empty step once the round is over.
    Step next();
    const std::string& joker() const { return joker_; }
    const std::vector<std::string>& andarCodes() const { return andar_; }
    const std::vector<std::string>& baharCodes() const { return bahar_; }
    /// The art names dealt after the joker, in deal order.
    const std::vector<std::string>& dealt() const { return dealt_; }
    Side winner() const { return winner_; }

private:
    std::vector<std::string> deck_;
    std::size_t next_ = 0;  // counted from the end
    std::string joker_;
    std::vector<std::string> andar_, bahar_, dealt_;
    Side winner_ = Side::None;
};

/// The whole round, dealt to its end.
Deal play_out(const std::vector<std::string>& shuffled);

/// A deck that deals `joker` and then `dealt` (the server's deal of a round, after its stakes
/// were taken), the cards never dealt below them; empty unless the cards are 52 distinct
/// names and the deal ends exactly on the last of `dealt`, the first to match the joker.
std::vector<std::string> deck_dealing(const std::string& joker, const std::vector<std::string>& dealt);

}  // namespace rules::andar_bahar

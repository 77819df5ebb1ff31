#pragma once
// The round store: every game's rounds open, change state and close through here. A round's
// state is one of RoundState; which states count as open is each game's own (its module says).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db.hpp"

namespace web {

enum class RoundState {
    Started,     ///< a solitaire round dealt, its result not yet reported
    Open,        ///< an Andar Bahar game opened, no stakes on the table
    Dealt,       ///< an Andar Bahar round whose stakes are on the table
    Settled,     ///< an Andar Bahar round paid (the game may deal another)
    Complete,    ///< a solitaire round settled as won
    Incomplete,  ///< a solitaire round settled as not won
    Refused,     ///< a solitaire result report the replay contradicted
    Abandoned,   ///< closed unpaid: a newer round of the game, or its seed revealed
};

/// The state as the `rounds` table keeps it ("started").
const char* round_state_name(RoundState s);

class Rounds {
public:
    /// What a game's rounds are in which state.
    struct GameStates {
        /// Still open: a new round of the game closes the player's rounds in these.
        std::vector<RoundState> open;
        /// With stakes on the table: the seed they were drawn from stays secret meanwhile.
        std::vector<RoundState> staked;
        /// Seconds after its start a staked round's stakes are lost by its clock (0: never).
        std::int64_t stakesLapseSeconds = 0;
    };
    /// Each game's states, by the name its rounds are kept under (`rounds.game`).
    using Games = std::map<std::string, GameStates>;

    Rounds(Db& db, const std::function<std::int64_t()>& now, Games games)
        : db_(db), now_(now), games_(std::move(games)) {}

    /// Stores the new round `id` of `player` in `state` (inside the caller's transaction).
    void open(const std::string& id, std::int64_t player, const std::string& game, std::int64_t bet, RoundState state);
    /// Ends the player's open rounds of `game`, unpaid: a player has one open round a game.
    void closeOpen(std::int64_t player, const std::string& game);
    /// Ends the player's rounds in `state` drawn from the seed `commitment` (revealed: it must
    /// deal nothing more).
    void closeDrawnFrom(const std::string& commitment, std::int64_t player, RoundState state);
    /// The game of a round of the player's with stakes on the table drawn from the seed
    /// `commitment` ("" for none).
    std::string stakedDrawnFrom(const std::string& commitment, std::int64_t player);
    /// The ids of the player's rounds of `game` in one of `states` drawn from the seed `commitment`.
    std::vector<std::string> drawnFrom(const std::string& commitment, std::int64_t player, const std::string& game,
                                       const std::vector<RoundState>& states);
    /// Whether the player's round `id` is in `state`.
    bool isIn(const std::string& id, std::int64_t player, RoundState state);
    /// The state of the player's round `id` of `game`; nothing when there is none.
    std::optional<RoundState> stateOf(const std::string& id, std::int64_t player, const std::string& game);

    /// What a change of state writes beside the state.
    struct Change {
        RoundState state;
        std::optional<std::string> detail;
        /// The stakes (Andar, Bahar) left on the table.
        std::optional<std::pair<std::int64_t, std::int64_t>> pending;
    };
    void change(const std::string& id, const Change& to);
    /// The stakes (Andar, Bahar) the round holds; (0, 0) for none.
    std::pair<std::int64_t, std::int64_t> pending(const std::string& id);
    /// The round's detail while it is in `state`; nothing in any other.
    std::optional<std::string> detailIn(const std::string& id, RoundState state);

private:
    Db& db_;
    const std::function<std::int64_t()>& now_;
    Games games_;
};

}  // namespace web

/*
 * Keeps the state of game rounds in the rounds table, and finds through round_seeds the rounds
 * that belong to a commitment. A round is inserted by open, moved on by change, and marked
 * abandoned by closeOpen or closeDrawnFrom. Which states count as open or staked differs by game
 * and comes from games_, so the queries build their state lists at run time. Values are bound by
 * position, so the order of each parameter list must follow the placeholders in its SQL.
 */
#include "rounds.hpp"

#include <algorithm>
#include <stdexcept>

namespace web {

namespace {
/// Each state as the table keeps it.
constexpr std::pair<RoundState, const char*> kNames[] = {
    {RoundState::Started, "started"}, {RoundState::Open, "open"},           {RoundState::Dealt, "dealt"},
    {RoundState::Settled, "settled"}, {RoundState::Complete, "complete"},   {RoundState::Incomplete, "incomplete"},
    {RoundState::Refused, "refused"}, {RoundState::Abandoned, "abandoned"},
};
Param name(RoundState s) {
    return std::string(round_state_name(s));
}
/// "(?, ?)" for `states`, whose names join `params`.
std::string state_list(const std::vector<RoundState>& states, std::vector<Param>& params) {
    // The names are appended to `params`, so the caller must already have put in the values of all
    // placeholders that stand before the list.
    std::string list = "(";
    for (RoundState s : states) {
        list += list.size() == 1 ? "?" : ", ?";
        params.push_back(name(s));
    }
    return list + ")";
}
}  // namespace

// These texts are what the rows hold and what stateOf reads back, so after changing one, rows
// already stored under the old text would no longer match.
const char* round_state_name(RoundState s) {
    for (const auto& [state, text] : kNames)
        if (state == s) return text;
    return "";
}

void Rounds::open(const std::string& id, std::int64_t player, const std::string& game, std::int64_t bet,
                  RoundState state) {
    // created_at is set here and left alone by change, so the lapse of stakes in stakedDrawnFrom
    // runs from the opening of the round.
    db_.exec("INSERT INTO rounds (id, player_id, game, bet, state, created_at) VALUES (?, ?, ?, ?, ?, ?)",
             {id, player, game, bet, name(state), now_()});
}

// Abandons all of the player's rounds of `game` that are in one of its open states, and clears
// their pending amounts. A game missing from games_ is a programming error and throws, while a
// game with no open states has nothing to close.
void Rounds::closeOpen(std::int64_t player, const std::string& game) {
    auto it = games_.find(game);
    if (it == games_.end()) throw std::logic_error("no game module keeps rounds of " + game);
    if (it->second.open.empty()) return;
    std::vector<Param> params{name(RoundState::Abandoned), player, game};
    std::string sql =
        "UPDATE rounds SET state = ?, pending_andar = 0, pending_bahar = 0 "
        "WHERE player_id = ? AND game = ? AND state IN " +
        state_list(it->second.open, params);
    db_.exec(sql, params);
}

// Touches only rounds that are in `state` now: the new state is bound first and the one to match
// last.
void Rounds::closeDrawnFrom(const std::string& commitment, std::int64_t player, RoundState state) {
    db_.exec(
        "UPDATE rounds SET state = ? "
        "WHERE id IN (SELECT round_id FROM round_seeds WHERE commitment = ?) AND player_id = ? AND state = ?",
        {name(RoundState::Abandoned), commitment, player, name(state)});
}

// Gives the game of a round of this player, drawn from `commitment`, whose stake still counts, or
// an empty string when there is none. The query asks for the staked states of all games at once,
// and the loop then applies each game's own rules.
std::string Rounds::stakedDrawnFrom(const std::string& commitment, std::int64_t player) {
    std::vector<RoundState> any;
    for (const auto& [game, states] : games_)
        for (RoundState s : states.staked)
            if (std::find(any.begin(), any.end(), s) == any.end()) any.push_back(s);
    if (any.empty()) return {};
    std::vector<Param> params{commitment, player};
    std::string sql =
        "SELECT r.game, r.created_at, r.state FROM round_seeds f JOIN rounds r ON r.id = f.round_id "
        "WHERE f.commitment = ? AND r.player_id = ? AND r.state IN " +
        state_list(any, params);
    for (const Row& r : db_.query(sql, params)) {
        auto it = games_.find(r.text(0));
        if (it == games_.end()) continue;
        const GameStates& g = it->second;
        // The row may have matched through another game's states: if one game stakes Open and
        // another Dealt, a Dealt round of the first is fetched but must not count.
        bool staked = std::any_of(g.staked.begin(), g.staked.end(),
                                  [&](RoundState s) { return r.text(2) == round_state_name(s); });
        // Zero means the stakes never lapse. With 60, a round created at 100 counts at 159 and no
        // longer at 160.
        if (staked && (g.stakesLapseSeconds == 0 || now_() - r.integer(1) < g.stakesLapseSeconds)) return r.text(0);
    }
    return {};
}

std::vector<std::string> Rounds::drawnFrom(const std::string& commitment, std::int64_t player, const std::string& game,
                                           const std::vector<RoundState>& states) {
    std::vector<Param> params{commitment, player, game};
    std::string sql =
        "SELECT r.id FROM round_seeds f JOIN rounds r ON r.id = f.round_id "
        "WHERE f.commitment = ? AND r.player_id = ? AND r.game = ? AND r.state IN " +
        state_list(states, params);
    std::vector<std::string> ids;
    for (const Row& r : db_.query(sql, params)) ids.push_back(r.text(0));
    return ids;
}

// An unknown id, another player's round and a different state all give false alike.
bool Rounds::isIn(const std::string& id, std::int64_t player, RoundState state) {
    return !db_.query("SELECT 1 FROM rounds WHERE id = ? AND player_id = ? AND state = ?", {id, player, name(state)})
                .empty();
}

std::optional<RoundState> Rounds::stateOf(const std::string& id, std::int64_t player, const std::string& game) {
    auto rows = db_.query("SELECT state FROM rounds WHERE id = ? AND player_id = ? AND game = ?", {id, player, game});
    if (rows.empty()) return std::nullopt;
    // A stored text that is not in the table gives nullopt, the same as a round that was not
    // found.
    for (const auto& [state, text] : kNames)
        if (rows[0].text(0) == text) return state;
    return std::nullopt;
}

// Detail and pending amounts are written only when given, and otherwise keep their stored values.
// The row is matched by id alone, whatever its player or present state.
void Rounds::change(const std::string& id, const Change& to) {
    std::string sql = "UPDATE rounds SET state = ?";
    std::vector<Param> params{name(to.state)};
    if (to.detail) {
        sql += ", detail = ?";
        params.push_back(*to.detail);
    }
    if (to.pending) {
        sql += ", pending_andar = ?, pending_bahar = ?";
        params.push_back(to.pending->first);
        params.push_back(to.pending->second);
    }
    // The id goes in last because WHERE follows the optional columns, however many there are.
    params.push_back(id);
    db_.exec(sql + " WHERE id = ?", params);
}

std::pair<std::int64_t, std::int64_t> Rounds::pending(const std::string& id) {
    auto rows = db_.query("SELECT pending_andar, pending_bahar FROM rounds WHERE id = ?", {id});
    // A missing round reads the same as one with nothing pending.
    if (rows.empty()) return {0, 0};
    return {rows[0].integer(0), rows[0].integer(1)};
}

// The state is part of the query, so the detail of a round that has moved on to another state is
// not returned.
std::optional<std::string> Rounds::detailIn(const std::string& id, RoundState state) {
    auto rows = db_.query("SELECT detail FROM rounds WHERE id = ? AND state = ?", {id, name(state)});
    if (rows.empty()) return std::nullopt;
    return rows[0].text(0);
}

}  // namespace web

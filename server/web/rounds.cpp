#include "rounds.hpp"

#include <stdexcept>

namespace web {

namespace {
constexpr RoundState kStates[] = {RoundState::Started, RoundState::Open,     RoundState::Dealt,
                                  RoundState::Settled, RoundState::Complete, RoundState::Incomplete,
                                  RoundState::Refused, RoundState::Abandoned};
Param name(RoundState s) {
    return std::string(round_state_name(s));
}
}  // namespace

const char* round_state_name(RoundState s) {
    switch (s) {
        case RoundState::Started:
            return "started";
        case RoundState::Open:
            return "open";
        case RoundState::Dealt:
            return "dealt";
        case RoundState::Settled:
            return "settled";
        case RoundState::Complete:
            return "complete";
        case RoundState::Incomplete:
            return "incomplete";
        case RoundState::Refused:
            return "refused";
        case RoundState::Abandoned:
            return "abandoned";
    }
    return "";
}

void Rounds::open(const std::string& id, std::int64_t player, const std::string& game, std::int64_t bet,
                  RoundState state) {
    db_.exec("INSERT INTO rounds (id, player_id, game, bet, state, created_at) VALUES (?, ?, ?, ?, ?, ?)",
             {id, player, game, bet, name(state), now_()});
}

void Rounds::closeOpen(std::int64_t player, const std::string& game) {
    auto it = open_.find(game);
    if (it == open_.end()) throw std::logic_error("no game module keeps rounds of " + game);
    if (it->second.empty()) return;
    std::string sql =
        "UPDATE rounds SET state = ?, pending_andar = 0, pending_bahar = 0 WHERE player_id = ? AND game = ? AND state "
        "IN (";
    std::vector<Param> params{name(RoundState::Abandoned), player, game};
    for (RoundState s : it->second) {
        sql += params.size() == 3 ? "?" : ", ?";
        params.push_back(name(s));
    }
    db_.exec(sql + ")", params);
}

void Rounds::closeDrawnFrom(const std::string& commitment, std::int64_t player, RoundState state) {
    db_.exec(
        "UPDATE rounds SET state = ? "
        "WHERE id IN (SELECT round_id FROM round_seeds WHERE commitment = ?) AND player_id = ? AND state = ?",
        {name(RoundState::Abandoned), commitment, player, name(state)});
}

bool Rounds::isIn(const std::string& id, std::int64_t player, RoundState state) {
    return !db_.query("SELECT 1 FROM rounds WHERE id = ? AND player_id = ? AND state = ?", {id, player, name(state)})
                .empty();
}

std::optional<RoundState> Rounds::stateOf(const std::string& id, std::int64_t player, const std::string& game) {
    auto rows = db_.query("SELECT state FROM rounds WHERE id = ? AND player_id = ? AND game = ?", {id, player, game});
    if (rows.empty()) return std::nullopt;
    for (RoundState s : kStates)
        if (rows[0].text(0) == round_state_name(s)) return s;
    return std::nullopt;
}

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
    params.push_back(id);
    db_.exec(sql + " WHERE id = ?", params);
}

std::pair<std::int64_t, std::int64_t> Rounds::pending(const std::string& id) {
    auto rows = db_.query("SELECT pending_andar, pending_bahar FROM rounds WHERE id = ?", {id});
    if (rows.empty()) return {0, 0};
    return {rows[0].integer(0), rows[0].integer(1)};
}

std::optional<std::string> Rounds::detailIn(const std::string& id, RoundState state) {
    auto rows = db_.query("SELECT detail FROM rounds WHERE id = ? AND state = ?", {id, name(state)});
    if (rows.empty()) return std::nullopt;
    return rows[0].text(0);
}

}  // namespace web

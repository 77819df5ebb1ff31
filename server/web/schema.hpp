#pragma once
#include <string>
#include <vector>

namespace web {
/// The tables for PostgreSQL: the same, with its own key and integer types.
std::vector<std::string> pg_schema_statements();

/// The tables, created when missing. Balances can never go below zero; every change of a
/// balance has its ledger row.
inline std::vector<const char*> schema_statements() {
    return {
        "CREATE TABLE IF NOT EXISTS players ("
        " id INTEGER PRIMARY KEY,"
        " name TEXT NOT NULL UNIQUE,"
        " name_key TEXT,"  // name_key(name); unique, see GameServices::migrateNameKeys
        " pass_hash TEXT,"
        " fb_id TEXT UNIQUE,"
        " email TEXT, avatar TEXT, gender TEXT,"
        " coins INTEGER NOT NULL CHECK (coins >= 0),"
        " gold INTEGER NOT NULL DEFAULT 0 CHECK (gold >= 0),"
        " xp INTEGER NOT NULL DEFAULT 0,"
        " level INTEGER NOT NULL DEFAULT 1,"
        " bonus_streak INTEGER NOT NULL DEFAULT 0,"
        " last_bonus_day INTEGER,"
        " promo_given INTEGER NOT NULL DEFAULT 0,"
        " created_at INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS ledger ("
        " id INTEGER PRIMARY KEY,"
        " player_id INTEGER NOT NULL REFERENCES players(id),"
        " delta INTEGER NOT NULL,"
        " balance_after INTEGER NOT NULL,"
        " reason TEXT NOT NULL,"
        " ref TEXT,"
        " at INTEGER NOT NULL)",
        "CREATE INDEX IF NOT EXISTS ledger_player ON ledger(player_id)",
        "CREATE TABLE IF NOT EXISTS sessions ("
        " token_hash TEXT PRIMARY KEY,"
        " player_id INTEGER NOT NULL REFERENCES players(id),"
        " expires_at INTEGER NOT NULL)",
        // The periodic purge finds the expired sessions without reading them all.
        "CREATE INDEX IF NOT EXISTS sessions_expiry ON sessions(expires_at)",
        "CREATE TABLE IF NOT EXISTS rounds ("
        " id TEXT PRIMARY KEY,"
        " player_id INTEGER NOT NULL REFERENCES players(id),"
        " game TEXT NOT NULL,"
        " bet INTEGER NOT NULL DEFAULT 0,"
        " state TEXT NOT NULL,"
        " pending_andar INTEGER NOT NULL DEFAULT 0,"
        " pending_bahar INTEGER NOT NULL DEFAULT 0,"
        " detail TEXT,"
        " created_at INTEGER NOT NULL)",
        // A solitaire round's seed, and what its replay made of the result report.
        "CREATE TABLE IF NOT EXISTS solitaire_rounds ("
        " round_id TEXT PRIMARY KEY REFERENCES rounds(id),"
        " seed TEXT NOT NULL,"
        " draw_count INTEGER NOT NULL,"
        " verdict TEXT,"
        " moves TEXT)",
        // Whether a settled solitaire round's deal could have been won, as the solver found it
        // after the round ("winnable", "not winnable" or "undecided"), and the positions it searched.
        "CREATE TABLE IF NOT EXISTS solitaire_deal_verdicts ("
        " round_id TEXT PRIMARY KEY REFERENCES rounds(id),"
        " verdict TEXT NOT NULL,"
        " states INTEGER NOT NULL)",
        // An Andar Bahar game's seed, the round whose stakes are on the table (0: none) and
        // the last round settled.
        "CREATE TABLE IF NOT EXISTS andar_bahar_games ("
        " round_id TEXT PRIMARY KEY REFERENCES rounds(id),"
        " seed TEXT NOT NULL,"
        " dealt_round INTEGER NOT NULL DEFAULT 0,"
        " settled_round INTEGER NOT NULL DEFAULT 0)",
        // Reports the server refused because the deal contradicts them.
        "CREATE TABLE IF NOT EXISTS refused_reports ("
        " id INTEGER PRIMARY KEY,"
        " player_id INTEGER NOT NULL REFERENCES players(id),"
        " round_id TEXT,"
        " reason TEXT NOT NULL,"
        " report TEXT NOT NULL,"
        " at INTEGER NOT NULL)",
        // Experience a player has earned by settled rounds and not yet claimed through levelUp.
        "CREATE TABLE IF NOT EXISTS xp_allowance ("
        " player_id INTEGER NOT NULL PRIMARY KEY REFERENCES players(id),"
        " amount INTEGER NOT NULL CHECK (amount >= 0))",
        // Hands the room server settled, as it reported them, each paid once (round_id and
        // claimed are left from when hands were matched to the app's bet reports).
        "CREATE TABLE IF NOT EXISTS dealer_hands ("
        " id TEXT PRIMARY KEY,"
        " player_id INTEGER NOT NULL REFERENCES players(id),"
        " round_id TEXT UNIQUE REFERENCES rounds(id),"
        " bet INTEGER NOT NULL,"
        " staked INTEGER NOT NULL,"
        " returned INTEGER NOT NULL,"
        " outcome TEXT NOT NULL,"
        " claimed INTEGER NOT NULL DEFAULT 0,"
        " at INTEGER NOT NULL)",
        // Stakes the room server had taken for its hands before it played them: one a hand
        // and step (bet, double, split, insurance); a hand is settled against their sum.
        "CREATE TABLE IF NOT EXISTS blackjack_stakes ("
        " hand_id TEXT NOT NULL,"
        " step TEXT NOT NULL,"
        " player_id INTEGER NOT NULL REFERENCES players(id),"
        " amount INTEGER NOT NULL,"
        " at INTEGER NOT NULL,"
        " PRIMARY KEY (hand_id, step))",
        // A new player's key is checked against it (a foreign key): without it, a whole scan.
        "CREATE INDEX IF NOT EXISTS blackjack_stakes_player ON blackjack_stakes(player_id)",
        // Failed sign-ins per subject ("account:<name key>", "address:<ip>"); see sign_in_throttle.hpp.
        "CREATE TABLE IF NOT EXISTS sign_in_failures ("
        " subject TEXT PRIMARY KEY,"
        " failures INTEGER NOT NULL,"
        " last_at INTEGER NOT NULL,"
        " blocked_until INTEGER NOT NULL)",
        // The periodic sweep finds the failures past their window without reading them all.
        "CREATE INDEX IF NOT EXISTS sign_in_failures_last_at ON sign_in_failures(last_at)",
        "CREATE INDEX IF NOT EXISTS sessions_player ON sessions(player_id)",
        "CREATE TABLE IF NOT EXISTS piles ("
        " id INTEGER PRIMARY KEY,"
        " round_id TEXT NOT NULL REFERENCES rounds(id),"
        " foundations TEXT NOT NULL,"
        " open_card INTEGER NOT NULL,"
        " moves INTEGER NOT NULL,"
        " time_left INTEGER NOT NULL,"
        " at INTEGER NOT NULL)",
        // Every lookup a request makes goes through one of these, so its cost does not grow with
        // the history kept. A player's open rounds are found by state: the settled ones, however
        // many, are never read on the way.
        "CREATE INDEX IF NOT EXISTS rounds_player_open ON rounds(player_id, game, state)",
        "CREATE INDEX IF NOT EXISTS piles_round ON piles(round_id)",
        // The leaderboard reads the first rows of this and stops.
        "CREATE INDEX IF NOT EXISTS players_coins ON players(coins DESC, name)",
        // A player's rows, for whoever looks into an account (and so that a player row is
        // never checked against whole tables for rows that point at it).
        "CREATE INDEX IF NOT EXISTS dealer_hands_player ON dealer_hands(player_id)",
        "CREATE INDEX IF NOT EXISTS refused_reports_player ON refused_reports(player_id)",
        // Each player's server seeds: the current one (sealed, see seed_vault.hpp) with the
        // client seed and the next round's counter, and the revealed ones (in the clear).
        "CREATE TABLE IF NOT EXISTS server_seeds ("
        " commitment TEXT PRIMARY KEY,"
        " player_id INTEGER NOT NULL REFERENCES players(id),"
        " seed TEXT NOT NULL,"
        " client_seed TEXT NOT NULL,"
        " counter INTEGER NOT NULL DEFAULT 0,"
        " created_at INTEGER NOT NULL,"
        " revealed_at INTEGER)",
        "CREATE UNIQUE INDEX IF NOT EXISTS server_seeds_current ON server_seeds(player_id) WHERE revealed_at IS NULL",
        "CREATE INDEX IF NOT EXISTS server_seeds_player ON server_seeds(player_id)",
        // The seeds a round (a solitaire round, an Andar Bahar game) was drawn from.
        "CREATE TABLE IF NOT EXISTS round_seeds ("
        " round_id TEXT PRIMARY KEY REFERENCES rounds(id),"
        " commitment TEXT NOT NULL,"
        " client_seed TEXT NOT NULL,"
        " counter INTEGER NOT NULL)",
        "CREATE INDEX IF NOT EXISTS round_seeds_commitment ON round_seeds(commitment)",
        // Every settled round as a check needs it: its seeds (counter -1 for a blackjack hand,
        // whose commitment is its shoe's) and a record of its log and what was paid.
        "CREATE TABLE IF NOT EXISTS fair_rounds ("
        " id INTEGER PRIMARY KEY,"
        " player_id INTEGER NOT NULL REFERENCES players(id),"
        " game TEXT NOT NULL,"
        " round_ref TEXT NOT NULL,"
        " commitment TEXT NOT NULL,"
        " client_seed TEXT NOT NULL,"
        " counter INTEGER NOT NULL,"
        " record TEXT NOT NULL,"
        " at INTEGER NOT NULL)",
        "CREATE INDEX IF NOT EXISTS fair_rounds_player ON fair_rounds(player_id, id)",
        // Shoe seeds the room servers revealed at their reshuffles, each matching its commitment.
        "CREATE TABLE IF NOT EXISTS shoe_seeds ("
        " commitment TEXT PRIMARY KEY,"
        " seed TEXT NOT NULL,"
        " at INTEGER NOT NULL)",
    };
}
}  // namespace web

namespace web {
inline std::vector<std::string> pg_schema_statements() {
    std::vector<std::string> out;
    for (const char* s : schema_statements()) {
        std::string t = s;
        auto swap = [&t](const std::string& from, const std::string& to) {
            for (std::size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + to.size()))
                t.replace(at, from.size(), to);
        };
        swap("INTEGER PRIMARY KEY", "BIGSERIAL PRIMARY KEY");
        swap("INTEGER", "BIGINT");
        out.push_back(t);
    }
    return out;
}
}  // namespace web

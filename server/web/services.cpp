// The service table and what every service shares: players, balances with their ledger, figures.
#include "services.hpp"

#include <ctime>

#include "player_name.hpp"
#include "house_rules.hpp"
#include "round_id.hpp"
#include "service_fields.hpp"

namespace web {

using namespace fields;
using rt::Record;
using rt::Value;

GameServices::GameServices(Db& db, ServiceOptions options)
    : db_(db),
      options_(std::move(options)),
      hashPool_(options_.hashThreads, options_.hashQueue),
      hashBudget_(options_.hashesPerAddress),
      seeds_(options_.seedKey),
      dealVerdicts_(std::make_unique<DealVerdicts>(db, options_.dealVerdicts)) {
    dummyHash_ = hash_password(new_token(), options_.hashCost);
    if (!options_.now) options_.now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    handlers_ = {
        {"palvena/palvena_login/login", &GameServices::login},
        {"palvena/palvena_login/logout", &GameServices::logout},
        {"palvena/palvena_registration/user_registration", &GameServices::registration},
        {"palvena/palvena_collectBonus/collectBonus", &GameServices::collectBonus},
        {"palvena/palvena_levelup/levelUp", &GameServices::levelUp},
        {"palvena/palvena_leaderBoard/leaderBoard", &GameServices::leaderBoard},
        {"palvena/palvena_manpattan/manpattanGameStart", &GameServices::manpattanGameStart},
        {"palvena/palvena_manpattan/manpattanDeal", &GameServices::manpattanDeal},
        {"palvena/palvena_game_play/gamePlay", &GameServices::gamePlay},
        {"palvena/palvena_game_play/gamePlayComplete", &GameServices::gamePlayComplete},
        {"palvena/palvena_game_play/dealTally", &GameServices::dealTally},
        {"palvena/palvena_piles_update/pilesUpdate", &GameServices::pilesUpdate},
        {"palvena/palvena_solitaire/reveal", &GameServices::solitaireReveal},
        {"palvena/palvena_blackjack/blackDetails", &GameServices::blackDetails},
        {"palvena/palvena_blackjack/roomTicket", &GameServices::roomTicket},
        {"palvena/palvena_fair/seeds", &GameServices::fairSeeds},
        {"palvena/palvena_fair/setClientSeed", &GameServices::setClientSeed},
        {"palvena/palvena_fair/rotate", &GameServices::rotateServerSeed},
    };
    for (const auto& [path, handler] : handlers_) received_[path];
    migrateNameKeys();
}

void GameServices::migrateNameKeys() {
    try {
        db_.transaction([&] { db_.query("SELECT name_key FROM players LIMIT 0"); });
    } catch (const DbError&) {
        try {
            db_.transaction([&] { db_.exec("ALTER TABLE players ADD COLUMN name_key TEXT"); });
        } catch (const DbError&) {
            // Another host sharing the database added it first; the statement below tells.
            db_.transaction([&] { db_.query("SELECT name_key FROM players LIMIT 0"); });
        }
    }
    db_.transaction([&] {
        for (const Row& r : db_.query("SELECT id, name FROM players WHERE name_key IS NULL ORDER BY id")) {
            std::string key = name_key(r.text(1));
            // Names that differ only in case were once separate players: the later ones keep
            // their names, under a key no name can fold to.
            if (!db_.query("SELECT 1 FROM players WHERE name_key = ?", {key}).empty()) key += "\x01" + r.text(0);
            db_.exec("UPDATE players SET name_key = ? WHERE id = ?", {key, r.integer(0)});
        }
        // Not "players_name_key": PostgreSQL gives that name to the index behind the UNIQUE of
        // `name`, and IF NOT EXISTS would then leave the keys unindexed and not unique there.
        // (SQLite databases made before keep their old index of that name beside this one.)
        db_.exec("CREATE UNIQUE INDEX IF NOT EXISTS players_name_key_unique ON players(name_key)");
    });
}

Record GameServices::call(const std::string& service, const std::string& method, const Record& in, Caller& caller) {
    auto it = handlers_.find(service + "/" + method);
    if (it == handlers_.end()) throw Fault("UnknownService", "no service " + service + "/" + method);
    received_.find(it->first)->second.fetch_add(1, std::memory_order_relaxed);
    return (this->*(it->second))(in, caller);
}

std::uint64_t GameServices::callsReceived(const std::string& path) const {
    auto it = received_.find(path);
    return it == received_.end() ? 0 : it->second.load(std::memory_order_relaxed);
}

std::optional<GameServices::Player> GameServices::findPlayer(const std::string& where,
                                                             const std::vector<Param>& params) {
    auto rows = db_.query(
        "SELECT id, name, pass_hash, coins, gold, xp, level, bonus_streak, last_bonus_day, promo_given "
        "FROM players WHERE " +
            where,
        params);
    if (rows.empty()) return std::nullopt;
    const Row& r = rows[0];
    Player p;
    p.id = r.integer(0);
    p.name = r.text(1);
    p.passHash = r.text(2);
    p.coins = r.integer(3);
    p.gold = r.integer(4);
    p.xp = r.integer(5);
    p.level = r.integer(6);
    p.streak = r.integer(7);
    p.lastBonusDay = r.null(8) ? -1 : r.integer(8);
    p.promoGiven = r.integer(9);
    return p;
}

GameServices::Player GameServices::requirePlayer(const Caller& c, const Record& in, const char* name_field) {
    if (!c.playerId) throw Fault("Unauthorized", "sign in first");
    if (name_field && text(in, name_field) != c.playerName)
        throw Fault("Forbidden", "this session belongs to another player");
    auto p = findPlayer("id = ?", {*c.playerId});
    if (!p) throw Fault("Unauthorized", "sign in first");
    return *p;
}

bool GameServices::moveCoins(std::int64_t player, std::int64_t delta, const std::string& reason,
                             const std::string& ref) {
    auto rows = db_.query("SELECT coins FROM players WHERE id = ?", {player});
    if (rows.empty()) return false;
    std::int64_t after = 0;
    if (__builtin_add_overflow(rows[0].integer(0), delta, &after) || after < 0 || after > house::kMaxBalance)
        return false;
    db_.exec("UPDATE players SET coins = ? WHERE id = ?", {after, player});
    db_.exec("INSERT INTO ledger (player_id, delta, balance_after, reason, ref, at) VALUES (?, ?, ?, ?, ?, ?)",
             {player, delta, after, reason, ref, now()});
    return true;
}

void GameServices::closeOpenRounds(std::int64_t player, const std::string& game) {
    db_.exec(
        "UPDATE rounds SET state = 'abandoned', pending_andar = 0, pending_bahar = 0 "
        "WHERE player_id = ? AND game = ? AND state IN ('started', 'open', 'dealt', 'bet')",
        {player, game});
}

void GameServices::credit(std::int64_t player, std::int64_t amount, const std::string& reason, const std::string& ref) {
    if (!moveCoins(player, amount, reason, ref))
        throw Fault("BalanceLimit",
                    "the balance would pass the house maximum of " + std::to_string(house::kMaxBalance) + " coins");
}

std::int64_t GameServices::createPlayer(const std::string& name, const std::string& passHash, const Record& social) {
    auto rows = db_.query(
        "INSERT INTO players (name, name_key, pass_hash, fb_id, email, avatar, gender, coins, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?) RETURNING id",
        {name, name_key(name), passHash.empty() ? Param(nullptr) : Param(passHash),
         social.has("fb_id") ? Param(text(social, "fb_id")) : Param(nullptr), text(social, "email"),
         text(social, "avatar"), text(social, "gender"), now()});
    std::int64_t id = rows.at(0).integer(0);
    moveCoins(id, house::kStartingCoins, "starting coins", "");
    return id;
}

Record GameServices::figures(const Player& p, const char* req_key, bool with_gold) {
    std::int64_t t = now();
    auto bonus = house::daily_bonus(t / 86400, p.lastBonusDay, static_cast<int>(p.streak), t % 86400);
    Record r;
    r.set("level", number(p.level)).set("xp", number(p.xp)).set("total_coins", number(p.coins));
    r.set(req_key, number(house::xp_for_next_level(p.level)));
    if (with_gold) r.set("goldCoins", number(p.gold));
    r.set("day", bonus.day)
        .set("bonusAmount", number(bonus.amount))
        .set("hours", bonus.hours)
        .set("minutes", bonus.minutes);
    return r;
}

std::string GameServices::newRoundId(const std::string& prefix) {
    return new_round_id(prefix);
}

}  // namespace web

// The service table (the house's services and every game module's), players' creation and figures.
#include "services.hpp"

#include <stdexcept>

#include "house_rules.hpp"
#include "player_name.hpp"
#include "service_fields.hpp"

namespace web {

using namespace fields;
using rt::Record;
using rt::Value;

// Only adds the usual module list; the constructor below does all the work.
GameServices::GameServices(Db& db, ServiceOptions options) : GameServices(db, std::move(options), game_modules()) {}

namespace {
// Gathers what each module declares about its rounds into one table keyed by game. It runs before
// any module is made, because ServiceParts takes the result. emplace keeps an existing entry, so a
// game named twice is caught here and construction fails.
Rounds::Games round_states(const std::vector<GameEntry>& games) {
    Rounds::Games all;
    for (const GameEntry& g : games)
        for (const auto& [game, states] : g.rounds)
            if (!all.emplace(game, states).second) throw std::logic_error("two game modules keep rounds of " + game);
    return all;
}
}  // namespace

// The order matters: OwnedParts is the first base, so the parts exist when ServiceBase is given
// them. `options` has been moved from by then, so the later initialisers and the body read
// options_ instead.
GameServices::GameServices(Db& db, ServiceOptions options, std::vector<GameEntry> games)
    : OwnedParts{std::make_unique<ServiceParts>(db, std::move(options), round_states(games))},
      ServiceBase(*ownedParts),
      hashPool_(options_.hashThreads, options_.hashQueue),
      hashBudget_(options_.hashesPerAddress) {
    // Made at the configured cost, so checking it takes as long as checking a current player's
    // hash. login() also refuses any match against it.
    dummyHash_ = hash_password(new_token(), options_.hashCost);
    const std::pair<const char*, Handler> house[] = {
        {"palvena/palvena_login/login", &GameServices::login},
        {"palvena/palvena_login/logout", &GameServices::logout},
        {"palvena/palvena_registration/user_registration", &GameServices::registration},
        {"palvena/palvena_collectBonus/collectBonus", &GameServices::collectBonus},
        {"palvena/palvena_levelup/levelUp", &GameServices::levelUp},
        {"palvena/palvena_leaderBoard/leaderBoard", &GameServices::leaderBoard},
        {"palvena/palvena_game_play/dealTally", &GameServices::dealTally},
        {"palvena/palvena_fair/seeds", &GameServices::fairSeeds},
        {"palvena/palvena_fair/setClientSeed", &GameServices::setClientSeed},
        {"palvena/palvena_fair/rotate", &GameServices::rotateServerSeed},
    };
    // The handler is copied into the closure because the table is gone once the constructor
    // returns.
    for (const auto& [path, handler] : house)
        add(path, [this, h = handler](const Record& in, Caller& c) { return (this->*h)(in, c); });
    // games_ owns the modules and ownedParts->games only points at them. A module is listed after
    // it is made, so while being made it finds only the earlier ones there.
    for (GameEntry& g : games) {
        games_.push_back(g.make(*ownedParts));
        ownedParts->games.push_back(games_.back().get());
        for (auto& [path, service] : games_.back()->services()) add(path, std::move(service));
        if (auto* bj = dynamic_cast<BlackjackServices*>(games_.back().get())) blackjack_ = bj;
    }
    // takeHandStake() and settleDealerHand() use the pointer unchecked, so a host without such a
    // module must not come up.
    if (!blackjack_) throw std::logic_error("no game module takes the room server's hands");
    // Must follow the last add(): each path gets its zero count here, and call() relies on finding
    // one.
    for (const auto& [path, handler] : handlers_) received_[path];
    migrateNameKeys();
}

void GameServices::add(const std::string& path, Service service) {
    if (!handlers_.emplace(path, std::move(service)).second) throw std::logic_error("two services answer " + path);
}

void GameServices::migrateNameKeys() {
    try {
        // LIMIT 0 fetches no rows; the query is there to fail when the column is missing. It has
        // its own transaction because PostgreSQL refuses further statements in one that has
        // failed.
        db_.transaction([&] { db_.query("SELECT name_key FROM players LIMIT 0"); });
    } catch (const DbError&) {
        try {
            db_.transaction([&] { db_.exec("ALTER TABLE players ADD COLUMN name_key TEXT"); });
        } catch (const DbError&) {
            // Another host sharing the database added it first; the statement below tells.
            db_.transaction([&] { db_.query("SELECT name_key FROM players LIMIT 0"); });
        }
    }
    // Keys and index are made together. Only rows without a key are read, so a later start finds
    // nothing left to fill.
    db_.transaction([&] {
        // Id order decides who keeps the plain key. If players 3 and 7 both fold to "ann", 3 gets
        // "ann" and 7 gets "ann", a byte of value 1, then "7".
        for (const Row& r : db_.query("SELECT id, name FROM players WHERE name_key IS NULL ORDER BY id")) {
            std::string key = name_key(r.text(1));
            // Names that differ only in case were once separate players: the later ones keep
            // their names, under a key no name can fold to.
            if (!db_.query("SELECT 1 FROM players WHERE name_key = ?", {key}).empty()) key += "\x01" + r.text(0);
            // Written before the next row is read, so that row's duplicate check sees this key.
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
    // Counted before the handler runs, so a call that ends in a Fault counts too; an unknown path
    // never gets here. Relaxed order is enough, as no other data depends on the count.
    received_.find(it->first)->second.fetch_add(1, std::memory_order_relaxed);
    return it->second(in, caller);
}

std::uint64_t GameServices::callsReceived(const std::string& path) const {
    auto it = received_.find(path);
    return it == received_.end() ? 0 : it->second.load(std::memory_order_relaxed);
}

// Call it inside a transaction, as registration() does, so the row and its starting coins are kept
// or dropped together.
std::int64_t GameServices::createPlayer(const std::string& name, const std::string& passHash, const Record& social) {
    // An empty hash is stored as NULL, marking an account without a password. A missing fb_id is
    // NULL too, while a missing email, avatar or gender becomes "".
    auto rows = db_.query(
        "INSERT INTO players (name, name_key, pass_hash, fb_id, email, avatar, gender, coins, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?) RETURNING id",
        {name, name_key(name), passHash.empty() ? Param(nullptr) : Param(passHash),
         social.has("fb_id") ? Param(text(social, "fb_id")) : Param(nullptr), text(social, "email"),
         text(social, "avatar"), text(social, "gender"), now()});
    std::int64_t id = rows.at(0).integer(0);
    // The row starts at 0 coins so that the opening balance comes from this ledger entry alone.
    ledger_.move(id, house::kStartingCoins, "starting coins", "");
    return id;
}

// `req_key` names the field for the experience needed, since the answers spell it differently:
// "reqXp" from login(), "req_xp" or "req_Xp" from registration(). The figures are those of `p` as
// passed, so fetch the player again after changing it.
Record GameServices::figures(const Player& p, const char* req_key, bool with_gold) {
    std::int64_t t = now();
    // Splits one clock reading into a day number and the seconds into that day: 90000 gives day 1
    // and 3600. A second reading could fall past midnight and disagree with the first.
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

}  // namespace web

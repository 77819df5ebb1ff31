// The parts every group of services works on, and the player lookups they share.
#include "service_base.hpp"

#include <ctime>

#include "fault.hpp"
#include "round_id.hpp"
#include "service_fields.hpp"

namespace web {

using namespace fields;
using rt::Record;

namespace {
ServiceOptions with_clock(ServiceOptions options) {
    if (!options.now) options.now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    return options;
}
}  // namespace

ServiceParts::ServiceParts(Db& db, ServiceOptions opts, Rounds::Games games)
    : db(db),
      options(with_clock(std::move(opts))),
      ledger(db, options.now),
      rounds(db, options.now, std::move(games)),
      seeds(options.seedKey),
      dealVerdicts(std::make_unique<DealVerdicts>(db, options.dealVerdicts)) {}

ServiceBase::ServiceBase(ServiceParts& parts)
    : parts_(parts),
      db_(parts.db),
      options_(parts.options),
      ledger_(parts.ledger),
      rounds_(parts.rounds),
      seeds_(parts.seeds),
      dealVerdicts_(parts.dealVerdicts),
      refusalRecords_(parts.refusalRecords),
      refusalLog_(parts.refusalLog) {}

std::optional<ServiceBase::Player> ServiceBase::findPlayer(const std::string& where, const std::vector<Param>& params) {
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

ServiceBase::Player ServiceBase::requirePlayer(const Caller& c, const Record& in, const char* name_field) {
    if (!c.playerId) throw Fault("Unauthorized", "sign in first");
    if (name_field && text(in, name_field) != c.playerName)
        throw Fault("Forbidden", "this session belongs to another player");
    auto p = findPlayer("id = ?", {*c.playerId});
    if (!p) throw Fault("Unauthorized", "sign in first");
    return *p;
}

std::string ServiceBase::newRoundId(const std::string& prefix) {
    return new_round_id(prefix);
}

}  // namespace web

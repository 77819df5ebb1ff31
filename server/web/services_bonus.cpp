// Daily bonus, experience and the leaderboard.
#include <algorithm>

#include "house_rules.hpp"
#include "service_fields.hpp"
#include "services.hpp"

namespace web {

using namespace fields;
using rt::Record;
using rt::Value;

// Pays the daily bonus at most once for the day worked out here: the report's day only has to
// agree with it. The check, the credit and the new streak share one transaction, so a repeated
// request finds last_bonus_day already set to today.
Record GameServices::collectBonus(const Record& in, Caller& c) {
    Record answer;
    db_.transaction([&] {
        Player p = requirePlayer(c, in, "userName");
        // Splits the clock into a day number and the seconds into that day: t = 172805 gives day 2
        // and 5 seconds.
        std::int64_t t = now(), today = t / 86400;
        auto due = house::daily_bonus(today, p.lastBonusDay, static_cast<int>(p.streak), t % 86400);
        auto asked = whole(in, "day");
        if (due.day == 0 || !asked || *asked != due.day) {
            answer = message("Bonus Not Due");
        } else {
            ledger_.credit(p.id, due.amount, "daily bonus", "day " + std::to_string(due.day));
            db_.exec("UPDATE players SET bonus_streak = ?, last_bonus_day = ? WHERE id = ?",
                     {static_cast<std::int64_t>(due.day), today, p.id});
            answer = message("Successfully Updated");
            answer.set("total_coins", number(p.coins + due.amount));
        }
        // Passing today as the last bonus day gives the wait as it stands once today's bonus is
        // taken.
        auto next = house::daily_bonus(today, today, due.day, t % 86400);
        answer.set("hours", next.hours).set("minutes", next.minutes);
    });
    return answer;
}

// Adds to what levelUp may later claim; the player's xp itself does not change here.
void ServiceBase::allowExperience(std::int64_t player, std::int64_t award) {
    if (award <= 0) return;
    db_.exec(
        "INSERT INTO xp_allowance (player_id, amount) VALUES (?, ?) "
        "ON CONFLICT (player_id) DO UPDATE SET amount = xp_allowance.amount + excluded.amount",
        {player, award});
}

Record GameServices::levelUp(const Record& in, Caller& c) {
    Record answer;
    db_.transaction([&] {
        Player p = requirePlayer(c, in, "userName");
        auto asked = whole(in, "xp");
        if (!asked || *asked < 0 || *asked > house::kMaxAward) {
            answer = message("0");
            return;
        }
        // Only experience that settled rounds earned can be claimed; asking beyond it gets "0".
        auto rows = db_.query("SELECT amount FROM xp_allowance WHERE player_id = ?", {p.id});
        // A claim above the allowance is cut down to it: 50 asked with 30 allowed awards 30. A
        // claim of 0 passes the next check and hears the current figures.
        std::int64_t allowed = rows.empty() ? 0 : rows[0].integer(0), award = std::min(*asked, allowed);
        if (*asked > 0 && award == 0) {
            answer = message("0");
            return;
        }
        db_.exec("UPDATE xp_allowance SET amount = amount - ? WHERE player_id = ?", {award, p.id});
        std::int64_t xp = p.xp + award, level = p.level, gold = p.gold;
        // One award can cross several levels, each adding its own gold. xp is a running total, not
        // reduced on levelling, so the thresholds must rise with the level for this loop to end.
        while (xp >= house::xp_for_next_level(level)) {
            ++level;
            gold += house::gold_for_level(level);
        }
        db_.exec("UPDATE players SET xp = ?, level = ?, gold = ? WHERE id = ?", {xp, level, gold, p.id});
        answer.set("message", 1);
        answer.set("level", number(level)).set("xp", number(xp));
        answer.set("reqXp", number(house::xp_for_next_level(level))).set("goldCoins", number(gold));
    });
    return answer;
}

Record GameServices::leaderBoard(const Record& in, Caller& c) {
    requirePlayer(c, in, nullptr);
    rt::List rows;
    // Equal balances are ordered by name, which keeps the list steady between calls.
    for (const Row& r : db_.query("SELECT name, coins FROM players ORDER BY coins DESC, name ASC LIMIT 50"))
        rows.push_back(Record{{"userName", r.text(0)}, {"totalCoins", number(r.integer(1))}});
    Record answer = message("LeaderBoard Details");
    answer.set("details", std::move(rows));
    return answer;
}

}  // namespace web

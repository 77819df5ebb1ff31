#include "ledger.hpp"

#include "fault.hpp"
#include "house_rules.hpp"

namespace web {

bool Ledger::move(std::int64_t player, std::int64_t delta, const std::string& reason, const std::string& ref) {
    auto rows = db_.query("SELECT coins FROM players WHERE id = ?", {player});
    if (rows.empty()) return false;
    std::int64_t after = 0;
    if (__builtin_add_overflow(rows[0].integer(0), delta, &after) || after < 0 || after > house::kMaxBalance)
        return false;
    db_.exec("UPDATE players SET coins = ? WHERE id = ?", {after, player});
    db_.exec("INSERT INTO ledger (player_id, delta, balance_after, reason, ref, at) VALUES (?, ?, ?, ?, ?, ?)",
             {player, delta, after, reason, ref, now_()});
    return true;
}

void Ledger::credit(std::int64_t player, std::int64_t amount, const std::string& reason, const std::string& ref) {
    if (!move(player, amount, reason, ref))
        throw Fault("BalanceLimit",
                    "the balance would pass the house maximum of " + std::to_string(house::kMaxBalance) + " coins");
}

}  // namespace web

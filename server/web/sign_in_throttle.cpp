#include "sign_in_throttle.hpp"

#include <algorithm>

namespace web::throttle {

std::int64_t wait_after(std::int64_t failures, const Policy& policy) {
    if (failures < policy.freeFailures) return 0;
    std::int64_t doublings = std::min<std::int64_t>(failures - policy.freeFailures, 20);
    return std::min(kMaxWaitSeconds, std::int64_t{1} << doublings);
}

std::int64_t seconds_to_wait(Db& db, const std::string& subject, std::int64_t now) {
    auto rows = db.query("SELECT blocked_until FROM sign_in_failures WHERE subject = ?", {subject});
    return rows.empty() ? 0 : std::max<std::int64_t>(0, rows[0].integer(0) - now);
}

void failed(Db& db, const std::string& subject, const Policy& policy, std::int64_t now) {
    db.exec(
        "INSERT INTO sign_in_failures (subject, failures, last_at, blocked_until) VALUES (?, 1, ?, 0) "
        "ON CONFLICT (subject) DO UPDATE SET "
        "failures = CASE WHEN sign_in_failures.last_at < ? THEN 1 ELSE sign_in_failures.failures + 1 END, "
        "last_at = excluded.last_at",
        {subject, now, now - kForgetAfterSeconds});
    auto rows = db.query("SELECT failures FROM sign_in_failures WHERE subject = ?", {subject});
    std::int64_t failures = rows.empty() ? 1 : rows[0].integer(0);
    db.exec("UPDATE sign_in_failures SET blocked_until = ? WHERE subject = ?",
            {now + wait_after(failures, policy), subject});
}

void forget(Db& db, const std::string& subject) {
    db.exec("DELETE FROM sign_in_failures WHERE subject = ?", {subject});
}

}  // namespace web::throttle

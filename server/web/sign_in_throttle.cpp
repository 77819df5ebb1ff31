#include "sign_in_throttle.hpp"

#include <algorithm>

namespace web::throttle {

namespace {
std::int64_t seconds_to_wait(Db& db, const std::string& subject, std::int64_t now) {
    auto rows = db.query("SELECT blocked_until FROM sign_in_failures WHERE subject = ?", {subject});
    return rows.empty() ? 0 : std::max<std::int64_t>(0, rows[0].integer(0) - now);
}

/// Adds `delta` failures (never below none) and sets the wait the count brings.
void add_failures(Db& db, const std::string& subject, std::int64_t delta, const Policy& policy, std::int64_t now) {
    db.exec(
        "INSERT INTO sign_in_failures (subject, failures, last_at, blocked_until) VALUES (?, ?, ?, 0) "
        "ON CONFLICT (subject) DO UPDATE SET "
        "failures = CASE WHEN sign_in_failures.last_at < ? THEN excluded.failures "
        "WHEN sign_in_failures.failures + ? < 0 THEN 0 ELSE sign_in_failures.failures + ? END, "
        "last_at = excluded.last_at",
        {subject, std::max<std::int64_t>(delta, 0), now, now - kForgetAfterSeconds, delta, delta});
    auto rows = db.query("SELECT failures FROM sign_in_failures WHERE subject = ?", {subject});
    std::int64_t failures = rows.empty() ? 0 : rows[0].integer(0);
    if (failures == 0) {
        db.exec("DELETE FROM sign_in_failures WHERE subject = ?", {subject});  // nothing left to hold back
        return;
    }
    db.exec("UPDATE sign_in_failures SET blocked_until = ? WHERE subject = ?",
            {now + wait_after(failures, policy), subject});
}

constexpr std::int64_t kSweepBatch = 1000;  // rows a statement deletes: the writer is held briefly
}  // namespace

std::int64_t wait_after(std::int64_t failures, const Policy& policy) {
    if (failures < policy.freeFailures) return 0;
    std::int64_t doublings = std::min<std::int64_t>(failures - policy.freeFailures, 20);
    return std::min(kMaxWaitSeconds, std::int64_t{1} << doublings);
}

Subjects::Subjects(const std::string& account_key, const std::string& address)
    : accountFromAddress("account:" + account_key + "@" + address), accountAnywhere("account:" + account_key) {}

std::int64_t reserve(Db& db, const Subjects& s, std::int64_t now) {
    std::int64_t wait = std::max(seconds_to_wait(db, s.accountFromAddress, now), seconds_to_wait(db, s.accountAnywhere, now));
    if (wait > 0) return wait;
    add_failures(db, s.accountFromAddress, 1, kAccountFromAddress, now);
    add_failures(db, s.accountAnywhere, 1, kAccountAnywhere, now);
    return 0;
}

void succeeded(Db& db, const Subjects& s, std::int64_t now) {
    db.exec("DELETE FROM sign_in_failures WHERE subject = ?", {s.accountFromAddress});
    add_failures(db, s.accountAnywhere, -1, kAccountAnywhere, now);
}

void given_back(Db& db, const Subjects& s, std::int64_t now) {
    add_failures(db, s.accountFromAddress, -1, kAccountFromAddress, now);
    add_failures(db, s.accountAnywhere, -1, kAccountAnywhere, now);
}

void forget_old(Db& db, std::int64_t now, int batches) {
    // Past the window a subject's count starts again from nothing, and its wait (never longer
    // than kMaxWaitSeconds after its last failure) is over.
    const std::int64_t before = now - kForgetAfterSeconds;
    for (int i = 0; i < batches; ++i) {
        // Up to the last failure time of the batch's oldest thousand: a range the index on
        // last_at serves (failures of the same second go together).
        auto nth = db.query("SELECT last_at FROM sign_in_failures WHERE last_at < ? ORDER BY last_at LIMIT 1 OFFSET ?",
                            {before, kSweepBatch - 1});
        db.exec("DELETE FROM sign_in_failures WHERE last_at <= ?", {nth.empty() ? before - 1 : nth[0].integer(0)});
        if (nth.empty()) break;
    }
}

}  // namespace web::throttle

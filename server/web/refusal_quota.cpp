/*
 * Counts admissions per key and in all within fixed windows of time, under one mutex, while
 * refusals add to a count that outlives the window until log_refusal takes it.
 */
#include "refusal_quota.hpp"

#include "runtime/log.hpp"

namespace web {

bool RefusalQuota::admit(std::int64_t key, std::int64_t now) {
    std::lock_guard lock(mutex_);
    // With 60-second windows, 119 falls in window 1 and 120 starts window 2.
    std::int64_t window = now / limits_.windowSeconds;
    if (window != window_) {
        window_ = window;
        admitted_ = 0;
        perKey_.clear();
    }
    if (admitted_ >= limits_.total) {
        ++skipped_;
        return false;
    }
    // Reached only below the total, so new keys add no entries once it is used up.
    int& mine = perKey_[key];
    if (mine >= limits_.perKey) {
        ++skipped_;
        return false;
    }
    ++mine;
    ++admitted_;
    return true;
}

std::int64_t RefusalQuota::takeSkipped() {
    std::lock_guard lock(mutex_);
    std::int64_t n = skipped_;
    skipped_ = 0;
    return n;
}

void log_refusal(RefusalQuota& quota, std::int64_t now, const std::string& line, rt::log::Level level) {
    // The level is tested first, so a line the log would drop uses up no admission.
    if (!rt::log::enabled(level) || !quota.admit(0, now)) return;
    if (std::int64_t skipped = quota.takeSkipped())
        rt::log::write(level, std::to_string(skipped) + " refusal lines were left out of the log");
    rt::log::write(level, line.size() <= kRefusalLineBytes ? line : line.substr(0, kRefusalLineBytes) + "...");
}

}  // namespace web

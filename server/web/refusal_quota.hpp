#pragma once
// How much a stream of refused requests may write: kept records per player and in all, and
// log lines, each counted in windows of time. Whoever is refused decides nothing here but
// how often the host writes about it, so a flood of forged reports costs the disk a bound.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "runtime/log.hpp"

namespace web {

/// Admissions per window: at most `perKey` for one key and `total` for all keys together.
/// Memory is bounded too: only admitted keys are counted, and the counts start again with
/// each window.
class RefusalQuota {
public:
    struct Limits {
        std::int64_t windowSeconds;
        int perKey;
        int total;
    };
    explicit RefusalQuota(Limits limits) : limits_(limits) {}

    /// Whether one more write for `key` at `now` (seconds) fits, counting it when it does.
    bool admit(std::int64_t key, std::int64_t now);
    /// Admissions refused since the window before this one began, and clears the count (for
    /// a line that says how many were left out).
    std::int64_t takeSkipped();
    const Limits& limits() const { return limits_; }

private:
    Limits limits_;
    std::mutex mutex_;
    std::int64_t window_ = -1;
    int admitted_ = 0;
    std::int64_t skipped_ = 0;
    std::unordered_map<std::int64_t, int> perKey_;
};

/// Kept refused reports: three a minute for a player, sixty a minute in all.
inline constexpr RefusalQuota::Limits kRefusalRecords{60, 3, 60};
/// Log lines about refusals: twenty a minute in all.
inline constexpr RefusalQuota::Limits kRefusalLogLines{60, 20, 20};
/// The longest refusal log line, and how many of a report's first bytes a record keeps.
inline constexpr std::size_t kRefusalLineBytes = 300;
inline constexpr std::size_t kRefusalReportBytes = 200;

/// Writes `line` (cut to kRefusalLineBytes) to the log at `level` when `quota` admits it at
/// `now`; the first line written after some were left out says how many.
void log_refusal(RefusalQuota& quota, std::int64_t now, const std::string& line,
                 rt::log::Level level = rt::log::Level::Info);

}  // namespace web

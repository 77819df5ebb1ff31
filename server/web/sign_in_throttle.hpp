#pragma once
// Failed sign-ins, counted per subject (an account, a client address) in the database, so
// that every web host sharing it holds a guesser back alike.

#include <cstdint>
#include <string>

#include "db.hpp"

namespace web::throttle {

/// Failures a subject may have before each further one makes it wait.
struct Policy {
    std::int64_t freeFailures;
};
inline constexpr Policy kAccount{5};
/// Many players can share one address (a school, a carrier's NAT): it gets more slack.
inline constexpr Policy kAddress{20};
/// The longest wait one failure can bring.
inline constexpr std::int64_t kMaxWaitSeconds = 15 * 60;
/// Failures this old are forgotten.
inline constexpr std::int64_t kForgetAfterSeconds = 24 * 3600;

/// Seconds the `failures`-th failure makes a subject wait: none within the free ones, then
/// 1, 2, 4, ... up to kMaxWaitSeconds.
std::int64_t wait_after(std::int64_t failures, const Policy& policy);

/// Seconds until `subject` may try again at `now`; 0 when it may now.
std::int64_t seconds_to_wait(Db& db, const std::string& subject, std::int64_t now);
/// Counts a failed sign-in of `subject` (inside the caller's transaction).
void failed(Db& db, const std::string& subject, const Policy& policy, std::int64_t now);
/// Forgets the failures of `subject` (a right password for an account).
void forget(Db& db, const std::string& subject);

}  // namespace web::throttle

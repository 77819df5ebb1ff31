#pragma once
// What the web host counts for /metrics.

#include <cstddef>
#include <string>

namespace web::metrics {

/// One call of a service: `service` a path it serves, or "unknown" (never a client's free
/// text: every distinct label is a series kept for ever). `outcome`: ok, fault or error.
void call(const std::string& service, const char* outcome, double seconds);
/// A password or social sign-in: ok, refused (wrong name or password), throttled, busy.
void sign_in(const char* result);
/// A round report the replay or the dealer's record contradicts, kept in refused_reports.
void refused_report(const char* game);
/// A hand report from a room server, by the status it was answered with.
void hand_report(int status);
/// One group commit of `size` transactions; `waitSeconds`: from the first being queued to the sync.
void commit(std::size_t size, double waitSeconds);

}  // namespace web::metrics

// Refused reports: a bounded summary of each, kept within the refusal quota.
#include "runtime/json_value.hpp"
#include "runtime/log.hpp"
#include "game_module.hpp"
#include "web_metrics.hpp"

namespace web {

namespace {
/// The first `max` bytes of `s`, never cutting a UTF-8 character in two.
std::string utf8_prefix(const std::string& s, std::size_t max) {
    if (s.size() <= max) return s;
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n) + "...";
}
constexpr std::size_t kRoundIdBytes = 64;
}  // namespace

void GameModule::recordRefusal(const char* service, std::int64_t player, const std::string& game,
                               const std::string& why, const rt::Record& in) {
    std::string round = utf8_prefix(game, kRoundIdBytes);
    const char* kind = this->kind();
    metrics::refused_report(kind);  // counted always: a counter costs no disk
    logRefusal(rt::log::event("report_refused",
                              {{"game", kind}, {"player", std::to_string(player)}, {"round", round}, {"why", why}}));
    if (!refusalRecords_.admit(player, now())) return;
    std::string all =
        rt::to_json(rt::Value(in)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string summary = std::string(service) + "; " + std::to_string(in.size()) + " fields, " +
                          std::to_string(all.size()) + " bytes; " + utf8_prefix(all, kRefusalReportBytes);
    db_.exec("INSERT INTO refused_reports (player_id, round_id, reason, report, at) VALUES (?, ?, ?, ?, ?)",
             {player, round, utf8_prefix(why, kRefusalLineBytes), summary, now()});
}

}  // namespace web

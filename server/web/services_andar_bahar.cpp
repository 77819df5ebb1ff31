// Andar Bahar: game id, stakes at the joker report, the win report.
#include "rules.hpp"
#include "runtime/json_value.hpp"
#include "service_fields.hpp"
#include "services.hpp"

namespace web {

using namespace fields;
using rt::Record;
using rt::Value;

namespace {
/// "Andar-500~Bahar-0" → (500, 0).
std::optional<std::pair<std::int64_t, std::int64_t>> stakes(const std::string& s) {
    auto tilde = s.find('~');
    if (s.rfind("Andar-", 0) != 0 || tilde == std::string::npos || s.compare(tilde, 7, "~Bahar-") != 0)
        return std::nullopt;
    try {
        std::size_t used = 0;
        std::string a = s.substr(6, tilde - 6), b = s.substr(tilde + 7);
        std::int64_t x = std::stoll(a, &used);
        if (used != a.size()) return std::nullopt;
        std::int64_t y = std::stoll(b, &used);
        if (used != b.size() || x < 0 || y < 0) return std::nullopt;
        return std::make_pair(x, y);
    } catch (...) {
        return std::nullopt;
    }
}
}  // namespace

Record GameServices::manpattanGameStart(const Record& in, Caller& c) {
    Record answer;
    db_.transaction([&] {
        Player p = requirePlayer(c, in, "userName");
        std::string id = newRoundId("ab-");
        db_.exec("INSERT INTO rounds (id, player_id, game, state, created_at) VALUES (?, ?, 'andarbahar', 'open', ?)",
                 {id, p.id, now()});
        answer = message("Round Id");
        answer.set("manpattanGameId", id);
    });
    return answer;
}

Record GameServices::manpattanDeal(const Record& in, Caller& c) {
    Record answer = message("0");
    db_.transaction([&] {
        Player p = requirePlayer(c, in, "userName");
        auto rows = db_.query(
            "SELECT pending_andar, pending_bahar FROM rounds WHERE id = ? AND player_id = ? AND game = 'andarbahar'",
            {text(in, "manpattanGameId"), p.id});
        if (rows.empty()) return;
        std::string round = text(in, "manpattanGameId"), status = text(in, "status");
        auto st = stakes(text(in, "andarBahar"));
        if (status == "joker") {
            auto total = whole(in, "totalBet");
            if (!st || !total || *total != st->first + st->second || *total <= 0) return;
            if (!moveCoins(p.id, -*total, "andar bahar stake", round)) {
                answer = message("2");
                return;
            }
            db_.exec("UPDATE rounds SET pending_andar = ?, pending_bahar = ?, state = 'dealt' WHERE id = ?",
                     {st->first, st->second, round});
            answer = message("1");
        } else if (status == "win") {
            std::int64_t andar = rows[0].integer(0), bahar = rows[0].integer(1);
            auto win = whole(in, "winAmount");
            // Only the stakes the joker report took can come back, doubled, once.
            if (andar + bahar == 0 || !win || (*win != 2 * andar && *win != 2 * bahar)) return;
            if (*win > 0) moveCoins(p.id, *win, "andar bahar win", round);
            std::int64_t lost = andar + bahar - *win / 2;
            allowExperience(p.id, (lost > 0 ? rules::kLossXp : 0) + (*win > 0 ? rules::kWinXp : 0));
            rt::Record detail{{"joker", in.get("joker")},
                              {"andarCards", in.get("andarCards")},
                              {"baharCards", in.get("baharCards")},
                              {"winAmount", number(*win)}};
            db_.exec(
                "UPDATE rounds SET pending_andar = 0, pending_bahar = 0, state = 'settled', detail = ? WHERE id = ?",
                {rt::to_json(rt::Value(detail)).dump(), round});
            answer = message("1");
        }
    });
    return answer;
}

}  // namespace web

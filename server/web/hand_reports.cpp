#include "hand_reports.hpp"

#include <nlohmann/json.hpp>

#include "runtime/log.hpp"
#include "runtime/sha256.hpp"
#include "services.hpp"

namespace web {

namespace {
constexpr std::size_t kMaxHands = 50;  // a table of five, several times over

bool whole(const nlohmann::json& j, const char* key, std::int64_t& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    out = it->get<std::int64_t>();
    return out >= 0 && out < (std::int64_t{1} << 40);
}
bool text(const nlohmann::json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return !out.empty() && out.size() <= 128;
}
}  // namespace

int take_hand_report(GameServices& services, const std::string& key, const std::string& body,
                     const std::string& signature) {
    if (key.empty() || !rt::same_digest(rt::hmac_sha256_hex(key, body), signature)) {
        services.logRefusal(rt::log::event("hand_report_refused", {{"why", "the signature does not match"}}));
        return 401;
    }
    auto doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("hands") || !doc["hands"].is_array() ||
        doc["hands"].size() > kMaxHands)
        return 400;
    std::vector<DealerHand> hands;
    for (const auto& j : doc["hands"]) {
        DealerHand h;
        if (!j.is_object() || !text(j, "player", h.player) || !text(j, "hand", h.hand) || !text(j, "room", h.room) ||
            !text(j, "outcome", h.outcome) || !whole(j, "bet", h.bet) || !whole(j, "staked", h.staked) ||
            !whole(j, "returned", h.returned) || h.staked < h.bet)
            return 400;
        if (j.contains("insurance") && (!whole(j, "insurance", h.insurance) || h.insurance > h.returned)) return 400;
        hands.push_back(std::move(h));
    }
    services.dealerHands(hands);
    return 200;
}

}  // namespace web

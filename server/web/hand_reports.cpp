#include "hand_reports.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "rooms/protocol.hpp"
#include "runtime/log.hpp"
#include "runtime/sha256.hpp"
#include "services.hpp"

namespace web {

namespace {
constexpr std::size_t kMaxHands = 50;  // a table of five, several times over
constexpr std::size_t kMaxHandLog = 4096;  // a split hand hit to its limit, with the dealer's cards

/// A text field a report may leave out; false when present but not a text of at most `max` bytes.
bool optional_text(const nlohmann::json& j, const char* key, std::string& out, std::size_t max) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_string() || it->get_ref<const std::string&>().size() > max) return false;
    out = it->get<std::string>();
    return true;
}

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
/// The optional list of withdrawn extra steps: each an extra step, once.
bool withdrawn_steps(const nlohmann::json& j, std::vector<std::string>& out) {
    auto it = j.find("withdrawn");
    if (it == j.end()) return true;
    if (!it->is_array() || it->size() > 3) return false;
    for (const auto& step : *it) {
        if (!step.is_string()) return false;
        const auto& s = step.get_ref<const std::string&>();
        if ((s != "double" && s != "split" && s != "insurance") || std::find(out.begin(), out.end(), s) != out.end())
            return false;
        out.push_back(s);
    }
    return true;
}
RoomsAnswer bad() {
    return {400, R"({"error":"not a request"})"};
}
nlohmann::json booking_json(const HandBooking& b) {
    nlohmann::json j{{"coins", b.coins}};
    if (b.result == HandBooking::Refused) j["why"] = b.why;
    return j;
}

RoomsAnswer stake(GameServices& services, const nlohmann::json& j) {
    HandStake s;
    if (!text(j, "player", s.player) || !text(j, "hand", s.hand) || !text(j, "room", s.room) ||
        !text(j, "step", s.step) || !whole(j, "amount", s.amount) || s.amount <= 0)
        return bad();
    HandBooking b = services.takeHandStake(s);
    nlohmann::json out = booking_json(b);
    out["taken"] = b.result == HandBooking::Done;
    return {b.result == HandBooking::Refused ? 422 : 200, out.dump()};
}

RoomsAnswer hands(GameServices& services, const nlohmann::json& doc) {
    if (!doc.contains("hands") || !doc["hands"].is_array() || doc["hands"].empty() || doc["hands"].size() > kMaxHands)
        return bad();
    std::vector<DealerHand> list;
    for (const auto& j : doc["hands"]) {
        DealerHand h;
        if (!j.is_object() || !text(j, "player", h.player) || !text(j, "hand", h.hand) || !text(j, "room", h.room) ||
            !text(j, "outcome", h.outcome) || !whole(j, "bet", h.bet) || !whole(j, "staked", h.staked) ||
            !whole(j, "returned", h.returned) || (h.staked < h.bet && h.outcome != "void"))
            return bad();
        if (j.contains("insurance") && (!whole(j, "insurance", h.insurance) || h.insurance > h.returned)) return bad();
        // What a check of the hand needs; bounded, and optional for a room server without them.
        if (!optional_text(j, "shoeHash", h.shoeHash, 64) || !optional_text(j, "log", h.log, kMaxHandLog)) return bad();
        if (!withdrawn_steps(j, h.withdrawn)) return bad();
        if (auto it = j.find("revealedShoe"); it != j.end()) {
            if (!it->is_object()) return bad();
            if (!optional_text(*it, "hash", h.revealedHash, 64) || !optional_text(*it, "seed", h.revealedSeed, 64))
                return bad();
        }
        list.push_back(std::move(h));
    }
    nlohmann::json answers = nlohmann::json::array();
    bool refused = false;
    for (const auto& h : list) {
        HandBooking b = services.settleDealerHand(h);
        refused = refused || b.result == HandBooking::Refused;
        nlohmann::json a = booking_json(b);
        a["hand"] = h.hand;
        a["booked"] = b.result == HandBooking::Done;
        answers.push_back(a);
    }
    return {refused ? 422 : 200, nlohmann::json{{"hands", answers}}.dump()};
}
}  // namespace

RoomsAnswer take_rooms_request(GameServices& services, const std::string& key, const std::string& path,
                               const std::string& body, const std::string& signature) {
    if (key.empty()) {
        // Said loudly (a room server meant to reach this host is misconfigured), within the quota
        // all the same: anyone may post here.
        services.logRefusal("room server request refused: this web host was started without the rooms key",
                            rt::log::Level::Error);
        return {401, R"({"error":"no rooms key"})"};
    }
    if (!rt::same_digest(rt::hmac_sha256_hex(key, body), signature)) {
        // Within the refusal quota: forged requests cannot flood the log.
        services.logRefusal(rt::log::event("rooms_request_refused", {{"why", "the signature does not match"}}));
        return {401, R"({"error":"bad signature"})"};
    }
    auto doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return bad();
    return path == rooms::proto::kStakePath ? stake(services, doc) : hands(services, doc);
}

}  // namespace web

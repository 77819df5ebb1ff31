#include "rooms/room_ticket.hpp"

#include <chrono>
#include <charconv>

#include "runtime/sha256.hpp"

namespace rooms {

namespace {
std::string signed_text(const std::string& name, const std::string& tag, std::int64_t expiry) {
    return "orvanta-room-ticket\n" + name + "\n" + tag + "\n" + std::to_string(expiry);
}
bool hex16(const std::string& s) {
    if (s.size() != 16) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}
}  // namespace

std::string make_room_ticket(const std::string& key, const std::string& name, const std::string& sessionTag,
                             std::int64_t expiry) {
    return std::to_string(expiry) + "." + sessionTag + "." + rt::hmac_sha256_hex(key, signed_text(name, sessionTag, expiry));
}

TicketCheck check_room_ticket(const std::string& key, const std::string& ticket, const std::string& name,
                              std::int64_t now) {
    if (ticket.empty()) return TicketCheck::Missing;
    if (ticket.size() > 128) return TicketCheck::Malformed;
    auto dot1 = ticket.find('.');
    auto dot2 = dot1 == std::string::npos ? dot1 : ticket.find('.', dot1 + 1);
    if (dot2 == std::string::npos) return TicketCheck::Malformed;
    std::int64_t expiry = 0;
    auto [end, ec] = std::from_chars(ticket.data(), ticket.data() + dot1, expiry);
    std::string tag = ticket.substr(dot1 + 1, dot2 - dot1 - 1);
    if (ec != std::errc() || end != ticket.data() + dot1 || !hex16(tag)) return TicketCheck::Malformed;
    if (key.empty() || !rt::same_digest(rt::hmac_sha256_hex(key, signed_text(name, tag, expiry)), ticket.substr(dot2 + 1)))
        return TicketCheck::Forged;
    // A ticket from further ahead than one lifetime was not made by a host on our clock.
    if (expiry < now || expiry > now + kTicketSeconds + 60) return TicketCheck::Expired;
    return TicketCheck::Valid;
}

const char* ticket_refusal(TicketCheck c) {
    switch (c) {
        case TicketCheck::Valid: return "";
        case TicketCheck::Missing: return "a room ticket from the web host is needed";
        case TicketCheck::Malformed: return "the room ticket is not one";
        case TicketCheck::Expired: return "the room ticket has expired";
        case TicketCheck::Forged: return "the room ticket is not for this player";
    }
    return "";
}

std::int64_t ticket_clock_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace rooms

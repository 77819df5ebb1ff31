#pragma once
// The room ticket: the web host's word that a signed-in player may sit at the tables under
// its name. It is short-lived, bound to the player's name and session, and signed with the key
// the web host and the room server share; the app sends it as the room login's password.
//
// Form: "<expiry>.<session tag>.<signature>", the expiry in seconds since the epoch, the tag
// 16 hex digits of the session, the signature the HMAC-SHA256 hex of
// "orvanta-room-ticket\n<name>\n<session tag>\n<expiry>".

#include <cstdint>
#include <string>

namespace rooms {

/// How long a ticket lives: the login follows its issue at once.
inline constexpr std::int64_t kTicketSeconds = 120;

std::string make_room_ticket(const std::string& key, const std::string& name, const std::string& sessionTag,
                             std::int64_t expiry);

enum class TicketCheck { Valid, Missing, Malformed, Expired, Forged };

/// Whether `ticket` lets `name` log in at `now` (seconds since the epoch).
TicketCheck check_room_ticket(const std::string& key, const std::string& ticket, const std::string& name,
                              std::int64_t now);
const char* ticket_refusal(TicketCheck c);

/// Seconds since the epoch, by the wall clock both servers read.
std::int64_t ticket_clock_now();

}  // namespace rooms

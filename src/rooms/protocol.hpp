#pragma once
// The room protocol's vocabulary. Every frame is one record: a request carries `op` and a
// sequence number `seq`; whatever the server sends carries `ev`. The server answers every
// request, after everything the request caused has been sent, with {ev: "ack", seq}.

#include <string>

namespace rooms::proto {

// Requests (client to server).
inline const std::string kLogin = "login";    // zone, user, pass
inline const std::string kJoin = "join";      // room
inline const std::string kExt = "ext";        // cmd, params (record), room (name; absent: zone level)
inline const std::string kLogout = "logout";  //
inline const std::string kPing = "ping";      // keeps an idle connection open

// Events (server to client).
inline const std::string kHello = "hello";              // the server is ready for a login
inline const std::string kAck = "ack";                  // seq
inline const std::string kLoginOk = "login_ok";         // user (the room list came just before)
inline const std::string kLoginFailed = "login_failed"; // error
inline const std::string kJoined = "joined";            // room (record with vars), users (list; the lobby: the joiner only)
inline const std::string kJoinFailed = "join_failed";   // room, error
inline const std::string kRoomAdded = "room_added";     // room
inline const std::string kRoomUpdate = "room_update";   // rooms: list of {name, users, max}
inline const std::string kRoomVars = "room_vars";       // room, vars (record, merged)
// The lobby's members are not told of each other: no user_enter, user_leave or other members'
// user_vars there; its user count in the room list is what clients show of it.
inline const std::string kUserEnter = "user_enter";     // room, user (record with vars)
inline const std::string kUserLeave = "user_leave";     // room, user
inline const std::string kUserVars = "user_vars";       // user, vars (record, merged)
inline const std::string kExtAnswer = "ext";            // cmd, params
inline const std::string kLogoutOk = "logout_ok";       //
inline const std::string kError = "error";              // error; the server closes after it

// Fields of a room record.
inline const std::string kName = "name";
inline const std::string kUsers = "users";
inline const std::string kMax = "max";
inline const std::string kVars = "vars";

// The room server's reports of settled hands to the web host: POST, JSON, signed.
inline const char* kHandReportPath = "/rooms/hands";
// ... and the stakes it asks the web host to take before it plays a hand: POST, JSON, signed.
inline const char* kStakePath = "/rooms/stakes";
inline const char* kSignatureHeader = "X-Orvanta-Signature";

}  // namespace rooms::proto

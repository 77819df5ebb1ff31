#pragma once
// Signing out: the server ends the session, the device forgets the password (the name stays,
// so the form comes back with it filled in).

namespace sign_out {
inline constexpr const char* kLogoutPath = "palvena/palvena_login/logout";
/// Ends the player's server session and forgets the remembered password.
void run();
}  // namespace sign_out

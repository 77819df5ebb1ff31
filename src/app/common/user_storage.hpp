#pragma once
// The remembered sign-in: the local record "Orvanta", with the password in protected storage.

#include "runtime/value.hpp"

namespace user_storage {
/// Stores `record` by its `type`: "email" (user name, password from `original_password`),
/// "fb" (user name, e-mail, id, picture); any other type stores only `value`. Written at once.
void addValues(const rt::Record& record);
/// The remembered record for its login type ("email" or "fb"), or an empty record. An "fb"
/// record also sets Globe.self.FB_ImageURL and FB_LOG.
rt::Record fetchValues();
/// Forgets the remembered password (a sign-out, a refused remembered sign-in); the name stays,
/// so that the form comes back with it filled in.
void forgetPassword();
}  // namespace user_storage

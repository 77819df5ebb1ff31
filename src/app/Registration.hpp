#pragma once
// Registration and the social sign-in: both go to the registration service.

#include <string>

#include "runtime/value.hpp"

namespace Registration {
/// Sends `record` unchanged. `typed_password` (not sent) is kept for the remembered record
/// of an e-mail registration.
void do_registration(const rt::Record& record, const std::string& typed_password = {});
}  // namespace Registration

#pragma once
// E-mail sign-in with a user name and password (typed or remembered).

#include "runtime/value.hpp"

namespace login_validate {
/// `record`: userName, password, login_type.
void init(const rt::Record& record);
}  // namespace login_validate

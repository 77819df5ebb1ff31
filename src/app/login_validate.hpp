#pragma once
// E-mail sign-in with a user name and password (typed or remembered).

#include "runtime/value.hpp"

namespace login_validate {
/// Where the password comes from: typed into the form, or the remembered record.
enum class Origin { Typed, Remembered };
/// `record`: userName, password, login_type. A refused remembered sign-in forgets the
/// remembered password and brings the form back with the name filled in and the refusal shown.
void init(const rt::Record& record, Origin origin = Origin::Typed);
}  // namespace login_validate

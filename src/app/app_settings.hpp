#pragma once
#include "runtime/settings.hpp"

/// Declares every setting of the app with its compiled-in default.
void define_app_settings(rt::Settings& s);

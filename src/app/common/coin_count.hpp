#pragma once
// A balance that rises counts up to its new figure in a short run of frames instead of
// jumping; a balance that falls (a stake taken) shows at once.

#include <cstdint>
#include <string>

#include "runtime/element.hpp"

namespace coin_count {

/// How long a count up runs.
inline constexpr double kSeconds = 0.45;

/// Shows `coins` in `field` (a text field, else nothing happens) after `prefix`: counting up
/// from the figure it shows when that is lower, at once otherwise. A later call, or text put
/// in the field by anything else, ends a count that runs.
void show(rt::Element* field, std::int64_t coins, const std::string& prefix = {});

}  // namespace coin_count

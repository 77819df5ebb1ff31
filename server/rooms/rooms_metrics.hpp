#pragma once
// What the room server counts for /metrics (beside the report counts read at each scrape).

#include <cstddef>

namespace roomserver::metrics {

/// A round dealt with `hands` hands.
void hands_dealt(std::size_t hands);
/// A hand settled and handed to the reporter.
void hand_settled();

}  // namespace roomserver::metrics

#include "rooms_metrics.hpp"

#include "metrics.hpp"

namespace roomserver::metrics {

namespace {
prometheus::Counter& counter(const char* name, const char* help) {
    return prometheus::BuildCounter().Name(name).Help(help).Register(ops::registry()).Add({});
}
}  // namespace

void hands_dealt(std::size_t hands) {
    static prometheus::Counter& c = counter("orvanta_rooms_hands_dealt_total", "Blackjack hands dealt");
    c.Increment(static_cast<double>(hands));
}

void hand_settled() {
    static prometheus::Counter& c = counter("orvanta_rooms_hands_settled_total", "Blackjack hands settled");
    c.Increment();
}

}  // namespace roomserver::metrics

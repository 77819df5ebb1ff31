#pragma once
// The round's random source: the same draws on the device and on the web host for one seed,
// so the web host can deal the round again and check what the device reports.

#include <cstdint>

namespace solitaire {

class RoundRandom {
public:
    explicit RoundRandom(std::uint64_t seed) : state_(seed) {}
    /// A uniform real in [0, 1), 53 bits of it.
    double next();

private:
    std::uint64_t state_;
};

/// Rounds halves up, as every draw of the table does.
long round_half_up(double v);

}  // namespace solitaire

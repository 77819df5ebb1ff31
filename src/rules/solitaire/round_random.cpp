#include "rules/solitaire/round_random.hpp"

#include <cmath>

namespace solitaire {

double RoundRandom::next() {
    // splitmix64: fixed by its own definition, unlike the standard library's distributions.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

long round_half_up(double v) {
    return static_cast<long>(std::floor(v + 0.5));
}

}  // namespace solitaire

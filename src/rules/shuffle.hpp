#pragma once
// The one shuffle the card games deal by: draw after draw, the thing at index
// round(r × (n − 1)), halves up, is taken out of what is left and put next.

#include <cstddef>
#include <functional>
#include <vector>

namespace rules {

/// The index taken out of `n` things left for the draw `r` in [0, 1).
std::size_t pick_index(double r, std::size_t n);

/// The places 0..n−1 in the order the draws of `r` take them out.
std::vector<std::size_t> shuffle_order(std::size_t n, const std::function<double()>& r);

/// `things` in the order the draws of `r` take them out.
template <typename T>
std::vector<T> shuffled(const std::vector<T>& things, const std::function<double()>& r) {
    std::vector<T> out;
    out.reserve(things.size());
    for (std::size_t i : shuffle_order(things.size(), r)) out.push_back(things[i]);
    return out;
}

}  // namespace rules

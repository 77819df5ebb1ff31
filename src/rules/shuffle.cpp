#include "rules/shuffle.hpp"

#include <cmath>

namespace rules {

std::size_t pick_index(double r, std::size_t n) {
    if (n <= 1) return 0;
    auto i = static_cast<std::size_t>(std::floor(r * static_cast<double>(n - 1) + 0.5));
    return i < n ? i : n - 1;
}

std::vector<std::size_t> shuffle_order(std::size_t n, const std::function<double()>& r) {
    std::vector<std::size_t> left(n), out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) left[i] = i;
    while (!left.empty()) {
        std::size_t pick = pick_index(r(), left.size());
        out.push_back(left[pick]);
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    return out;
}

}  // namespace rules

#pragma once
// Sums of a sample, for its mean and 95 % confidence interval.

#include <cmath>
#include <cstdint>

#include "house_edge.hpp"

namespace house_edge {

struct Sums {
    double sum = 0, squares = 0;
    std::uint64_t n = 0;
    void add(double x) {
        sum += x;
        squares += x * x;
        ++n;
    }
    void add(const Sums& o) {
        sum += o.sum;
        squares += o.squares;
        n += o.n;
    }
    Estimate estimate() const {
        if (n == 0) return {};
        double mean = sum / static_cast<double>(n);
        double variance = squares / static_cast<double>(n) - mean * mean;
        return {mean, 1.96 * std::sqrt(std::max(variance, 0.0) / static_cast<double>(n))};
    }
};

}  // namespace house_edge

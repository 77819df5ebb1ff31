#pragma once
// Uniform reals in [0, 1). Tests replace the source to fix every draw.

#include <cstdint>
#include <deque>
#include <random>

namespace rt {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    /// A uniform real in [0, 1).
    virtual double next() = 0;
};

/// The default source: a seeded Mersenne twister.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : gen_(seed) {}
    double next() override { return std::uniform_real_distribution<double>(0.0, 1.0)(gen_); }

private:
    std::mt19937_64 gen_;
};

/// Gives the listed draws in order, then repeats the last one (0 when none were given).
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::deque<double> draws) : draws_(std::move(draws)) {}
    double next() override {
        if (draws_.empty()) return last_;
        last_ = draws_.front();
        draws_.pop_front();
        return last_;
    }
    void push(double d) { draws_.push_back(d); }

private:
    std::deque<double> draws_;
    double last_ = 0;
};

}  // namespace rt

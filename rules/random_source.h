#pragma once

// The random numbers the deals draw from. The rules only ever ask for "random below n"
// (uniform over 0..n-1) and "reseed"; which generator answers is up to the caller.

#include <cstdint>
#include <random>

namespace tessarin::rules {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniformly distributed integer in 0..n-1 (n >= 1).
    virtual int below(int n) = 0;
    // Starts a fresh sequence (the deals call this before drawing a board).
    virtual void reseed() = 0;
};

// The production source: a Mersenne twister seeded from the clock at construction and at
// every reseed.
class ClockRandom final : public RandomSource {
public:
    ClockRandom();
    int below(int n) override;
    void reseed() override;

private:
    std::mt19937 engine_;
    std::uint32_t reseeds_ = 0; // keeps two reseeds within one clock step apart
};

// A reproducible source for simulations and tests: one fixed seed, and reseed keeps the
// sequence going, so a whole run of games follows from the seed.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint32_t seed) : engine_(seed) {}
    int below(int n) override;
    void reseed() override {}

private:
    std::mt19937 engine_;
};

} // namespace tessarin::rules

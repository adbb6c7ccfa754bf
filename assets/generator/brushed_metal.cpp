#include "assets/generator/brushed_metal.h"

#include <algorithm>
#include <cmath>

namespace tessarin::assets {
namespace {

// splitmix64: a small generator whose sequence is fixed by its seed on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1), from the top 53 bits.
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    // Roughly normal with mean 0 and deviation 1 (the sum of twelve uniforms, less six).
    double normal() {
        double sum = -6.0;
        for (int i = 0; i < 12; ++i) {
            sum += uniform();
        }
        return sum;
    }

private:
    std::uint64_t state_;
};

constexpr std::uint64_t seed = 0x7E55A817u;
// Each row has its own level, correlated with the row above; along the row a slow drift
// gives the grain.
constexpr double row_deviation = 3.9;
constexpr double row_correlation = 0.82;
constexpr double drift_deviation = 2.0;
constexpr double drift_step = 0.25; // deviation of the drift from one pixel to the next

} // namespace

BrushedMetal::BrushedMetal(int width, int height)
    : width_(width),
      levels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), mean) {
    Random random(seed);
    std::vector<double> row_level(static_cast<std::size_t>(height));
    double previous = 0.0;
    for (auto& level : row_level) {
        previous = row_correlation * previous + std::sqrt(1.0 - row_correlation * row_correlation) *
                                                    row_deviation * random.normal();
        level = previous;
    }

    const double keep = std::sqrt(1.0 - std::pow(drift_step / drift_deviation, 2.0));
    std::vector<double> values(levels_.size());
    for (int y = 0; y < height; ++y) {
        double drift = drift_deviation * random.normal();
        for (int x = 0; x < width; ++x) {
            drift = keep * drift + drift_step * random.normal();
            values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] = row_level[static_cast<std::size_t>(y)] + drift;
        }
    }

    // Centre the rounded, clamped levels on the mean: find the shift that brings their
    // average closest to it (halving steps from a two-level bracket).
    const auto average_level = [&](double shift) {
        double sum = 0.0;
        for (double v : values) {
            sum += std::clamp(static_cast<int>(std::lround(mean + v + shift)), darkest, brightest);
        }
        return sum / static_cast<double>(values.size());
    };
    double low = -2.0;
    double high = 2.0;
    for (int step = 0; step < 16; ++step) {
        const double middle = (low + high) / 2.0;
        (average_level(middle) < mean ? low : high) = middle;
    }
    const double shift = (low + high) / 2.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        levels_[i] =
            std::clamp(static_cast<int>(std::lround(mean + values[i] + shift)), darkest, brightest);
    }
}

} // namespace tessarin::assets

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
constexpr double row_deviation = 3.45;
constexpr double row_correlation = 0.75;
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
    double row_mean = 0.0;
    for (double level : row_level) {
        row_mean += level;
    }
    row_mean /= static_cast<double>(height);

    const double keep = std::sqrt(1.0 - std::pow(drift_step / drift_deviation, 2.0));
    for (int y = 0; y < height; ++y) {
        double drift = drift_deviation * random.normal();
        for (int x = 0; x < width; ++x) {
            drift = keep * drift + drift_step * random.normal();
            const double value = mean + row_level[static_cast<std::size_t>(y)] - row_mean + drift;
            levels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)] =
                std::clamp(static_cast<int>(std::lround(value)), darkest, brightest);
        }
    }
}

} // namespace tessarin::assets

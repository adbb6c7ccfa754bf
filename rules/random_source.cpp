#include "rules/random_source.h"

#include <chrono>

namespace tessarin::rules {

namespace {

int uniform_below(std::mt19937& engine, int n) {
    std::uniform_int_distribution<int> verteilung(0, n - 1);
    return verteilung(engine);
}

} // namespace

ClockRandom::ClockRandom() {
    reseed();
}

int ClockRandom::below(int n) {
    return uniform_below(engine_, n);
}

void ClockRandom::reseed() {
    const auto jetzt = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    const auto bits = static_cast<std::uint64_t>(jetzt);
    std::seed_seq saat{static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32),
                       ++reseeds_};
    engine_.seed(saat);
}

int SeededRandom::below(int n) {
    return uniform_below(engine_, n);
}

} // namespace tessarin::rules

#pragma once

// Cheap random held states for simulated play: a small xorshift generator, so that timing
// measures the rules and not the input. Each tick, with probability 1/10 the held states
// change; a direction is then held with probability 1/4, button 1 with about 2/5.

#include "rules/game_state.h"

#include <cstdint>

namespace tessarin::rules::bench {

class RandomHands {
public:
    explicit RandomHands(std::uint64_t seed) : x_(seed | 1) {}

    Input next() {
        if (zahl() % 10 == 0) {
            const std::uint64_t z = zahl();
            input_ = {(z & 3) == 0, ((z >> 2) & 3) == 0, ((z >> 4) & 3) == 0, ((z >> 6) & 3) == 0,
                      ((z >> 8) % 5) < 2};
        }
        return input_;
    }

private:
    std::uint64_t zahl() {
        x_ ^= x_ << 13;
        x_ ^= x_ >> 7;
        x_ ^= x_ << 17;
        return x_;
    }

    std::uint64_t x_;
    Input input_;
};

} // namespace tessarin::rules::bench

#pragma once

// The server's randomness: tokens and codes from the system's secure source, and the deals
// from a generator that this source seeds anew before every board, so that no client can
// learn the sequence from the boards it has seen.

#include "rules/random_source.h"
#include "server/rooms/tokens.h"

#include <random>

namespace tessarin::server {

// The system's secure random source (one file per system). Throws std::runtime_error when the
// system cannot give random bytes.
class SystemBytes final : public ByteSource {
public:
    void fill(std::span<std::uint8_t> bytes) override;
};

class DealRandom final : public rules::RandomSource {
public:
    explicit DealRandom(ByteSource& bytes);
    int below(int n) override;
    void reseed() override;

private:
    ByteSource& bytes_;
    std::mt19937 engine_;
};

} // namespace tessarin::server

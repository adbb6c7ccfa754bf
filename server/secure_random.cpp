/*
 * Deals draw from a Mersenne Twister that each reseed starts again from 256 bits of the byte
 * source.
 */
#include "server/secure_random.h"

#include <array>
#include <cstring>

namespace tessarin::server {

DealRandom::DealRandom(ByteSource& bytes) : bytes_(bytes) {
    reseed();
}

int DealRandom::below(int n) {
    // Needs n of at least 1; n = 4 gives 0 to 3.
    std::uniform_int_distribution<int> verteilung(0, n - 1);
    return verteilung(engine_);
}

void DealRandom::reseed() {
    std::array<std::uint8_t, 32> raw{};
    bytes_.fill(raw);
    std::array<std::uint32_t, 8> words{};
    std::memcpy(words.data(), raw.data(), raw.size());
    std::seed_seq saat(words.begin(), words.end());
    engine_.seed(saat);
}

} // namespace tessarin::server

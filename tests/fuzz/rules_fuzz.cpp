// Drives the rules step with arbitrary input sequences and checks the invariants after every
// step (tests/rules/support/invariant_checker.h).
//
// The fuzz data is read from both ends. From the front: byte 0 the number of players
// (0, 1 or 2), then one byte per stretch of ticks: bits 0..4 the held states (up, down, left,
// right, button 1), bits 5..7 how many ticks they stay held. From the back: the answers of the
// random source for the deals; when the two ends meet, a fixed generator takes over.

#include "rules/rules.h"
#include "tests/rules/support/invariant_checker.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

using namespace tessarin::rules;
using testing::InvariantChecker;
using testing::Schritt;

class FuzzDaten {
public:
    FuzzDaten(const std::uint8_t* data, std::size_t size) : data_(data), vorn_(0), hinten_(size) {}
    bool vorn_leer() const { return vorn_ >= hinten_; }
    std::uint8_t vorn() { return data_[vorn_++]; }
    bool hinten_leer() const { return hinten_ <= vorn_; }
    std::uint8_t hinten() { return data_[--hinten_]; }

private:
    const std::uint8_t* data_;
    std::size_t vorn_;
    std::size_t hinten_;
};

class FuzzRandom final : public RandomSource {
public:
    explicit FuzzRandom(FuzzDaten& daten) : daten_(daten) {}
    int below(int n) override {
        if (daten_.hinten_leer()) {
            return std::uniform_int_distribution<int>(0, n - 1)(ersatz_);
        }
        return daten_.hinten() % n;
    }
    void reseed() override {}

private:
    FuzzDaten& daten_;
    std::mt19937 ersatz_{12345};
};

constexpr int kHalten[8] = {1, 2, 3, 5, 8, 15, 16, 40};
constexpr long kMaxTakte = 20'000;

[[noreturn]] void melden(const InvariantChecker& pruefer) {
    for (const std::string& fehler : pruefer.fehler()) {
        std::fprintf(stderr, "invariant broken: %s\n", fehler.c_str());
    }
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    FuzzDaten daten(data, size);
    FuzzRandom zufall(daten);
    GameState state;
    state.anzahl_spieler = daten.vorn() % 3;
    erster_deal(state, zufall);
    InvariantChecker pruefer(state);
    Effects effekte;

    long takte = 0;
    while (!daten.vorn_leer() && takte < kMaxTakte) {
        const std::uint8_t b = daten.vorn();
        const Input input{(b & 1) != 0, (b & 2) != 0, (b & 4) != 0, (b & 8) != 0, (b & 16) != 0};
        for (int i = 0; i < kHalten[b >> 5] && pruefer.ok(); ++i, ++takte) {
            geprueft_takten(state, input, zufall, effekte, pruefer);
        }
        if (!pruefer.ok()) {
            melden(pruefer);
        }
    }
    return 0;
}

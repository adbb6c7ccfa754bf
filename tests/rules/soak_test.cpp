#include "rules/rules.h"
#include "tests/rules/support/invariant_checker.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>

namespace tessarin::rules {
namespace {

using testing::InvariantChecker;
using testing::Schritt;

// Held states that change now and then, as from someone mashing the keys: each state is
// held for a random stretch of ticks.
class ZufallsHaende {
public:
    explicit ZufallsHaende(std::uint32_t seed) : engine_(seed) {}

    Input naechster_takt() {
        if (std::uniform_int_distribution<int>(0, 9)(engine_) == 0) {
            std::bernoulli_distribution richtung(0.25);
            std::bernoulli_distribution knopf(0.4);
            input_ = {richtung(engine_), richtung(engine_), richtung(engine_), richtung(engine_),
                      knopf(engine_)};
        }
        return input_;
    }

private:
    std::mt19937 engine_;
    Input input_;
};

struct SoakFall {
    int anzahl_spieler;
    std::uint32_t seed;
    friend void PrintTo(const SoakFall& f, std::ostream* os) {
        *os << f.anzahl_spieler << " players, seed " << f.seed;
    }
};

class Soak : public ::testing::TestWithParam<SoakFall> {};

TEST_P(Soak, InvariantsHoldAfterEveryStep) {
    const auto [anzahl_spieler, seed] = GetParam();
    // 50 000 ticks per mode in the suite; TESSARIN_SOAK_TICKS asks for a longer run.
    const char* anders = std::getenv("TESSARIN_SOAK_TICKS");
    const long kTakte = anders != nullptr ? std::atol(anders) : 50'000L;
    SeededRandom zufall(seed);
    ZufallsHaende haende(seed + 1);
    GameState state;
    erster_deal(state, zufall);
    state.anzahl_spieler = anzahl_spieler;
    InvariantChecker pruefer(state);
    Effects effekte;

    for (long takt = 0; takt < kTakte && pruefer.ok(); ++takt) {
        geprueft_takten(state, haende.naechster_takt(), zufall, effekte, pruefer);
    }

    for (const std::string& fehler : pruefer.fehler()) {
        ADD_FAILURE() << fehler;
    }
    // The run reached what it is meant to cover.
    const testing::Zaehler& z = pruefer.zaehler();
    EXPECT_GT(z.spiele, 20);
    EXPECT_GT(z.zuege, 1000);
    if (anzahl_spieler == 1) {
        EXPECT_GT(z.computer_steine, 200);
        EXPECT_GT(z.computer_spielende, 0);
    }
    RecordProperty("games", static_cast<int>(z.spiele));
    RecordProperty("ties", static_cast<int>(z.unentschieden));
    RecordProperty("highest_level", z.hoechstes_level);
}

INSTANTIATE_TEST_SUITE_P(Players, Soak, ::testing::Values(SoakFall{1, 2024}, SoakFall{2, 77}),
                         [](const auto& fall) {
                             return std::to_string(fall.param.anzahl_spieler) + "Players";
                         });

} // namespace
} // namespace tessarin::rules

// Plays ticks of random play (random held states, seeded deals) and prints how many ticks per
// second the rules manage, for one player against the computer and for two players.
// Usage: tessarin_rules_soak_speed [ticks]   (default 10000000)

#include "bench/rules/random_hands.h"
#include "rules/rules.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace tessarin::rules;

void laufen(int anzahl_spieler, long takte) {
    SeededRandom zufall(20261215);
    bench::RandomHands haende(42);
    GameState state;
    erster_deal(state, zufall);
    state.anzahl_spieler = anzahl_spieler;
    Effects effekte;
    long spiele = 0;

    const auto start = std::chrono::steady_clock::now();
    for (long t = 0; t < takte; ++t) {
        effekte.clear();
        spiele += regeltakt(state, haende.next(), zufall, effekte).spiel_beendet ? 1 : 0;
    }
    const std::chrono::duration<double> dauer = std::chrono::steady_clock::now() - start;

    std::printf("%d player(s): %ld ticks in %.3f s = %.0f ticks/s; %ld games, level %d, "
                "won %d, lost %d\n",
                anzahl_spieler, takte, dauer.count(), static_cast<double>(takte) / dauer.count(),
                spiele, state.level, state.gewonnen, state.verloren);
}

} // namespace

int main(int argc, char** argv) {
    const long takte = argc > 1 ? std::atol(argv[1]) : 10'000'000L;
    laufen(1, takte);
    laufen(2, takte);
    return 0;
}

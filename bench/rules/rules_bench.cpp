#include "bench/rules/random_hands.h"
#include "rules/rules.h"
#include "tests/rules/support/played_positions.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace tessarin::rules {
namespace {

GameState gedealt(std::uint32_t seed, int anzahl_spieler) {
    SeededRandom zufall(seed);
    GameState state;
    erster_deal(state, zufall);
    state.anzahl_spieler = anzahl_spieler;
    return state;
}

// A tick in which nothing is held: the cool-down only (the most common tick).
void BM_TickIdle(benchmark::State& lauf) {
    SeededRandom zufall(1);
    GameState state = gedealt(1, 2);
    Effects effekte;
    for (auto _ : lauf) {
        effekte.clear();
        benchmark::DoNotOptimize(regeltakt(state, Input{}, zufall, effekte));
    }
}
BENCHMARK(BM_TickIdle);

// A tick with a pointer move (right held, the cool-down over).
void BM_TickMove(benchmark::State& lauf) {
    SeededRandom zufall(1);
    GameState state = gedealt(1, 2);
    Effects effekte;
    const Input rechts{false, false, false, true, false};
    for (auto _ : lauf) {
        state.sperre = 0;
        effekte.clear();
        benchmark::DoNotOptimize(regeltakt(state, rechts, zufall, effekte));
    }
}
BENCHMARK(BM_TickMove);

// A tick with a move and a take (the board is restored each time, which costs a copy of the
// state): in two-player mode, and in one-player mode, the busiest tick without a deal, where
// the computer answers player 1's take.
void BM_TickMoveAndTake(benchmark::State& lauf, int anzahl_spieler) {
    SeededRandom zufall(1);
    const GameState vorlage = gedealt(1, anzahl_spieler);
    GameState state = vorlage;
    Effects effekte;
    const Input rechts_und_nehmen{false, false, false, true, true};
    for (auto _ : lauf) {
        state = vorlage;
        effekte.clear();
        benchmark::DoNotOptimize(regeltakt(state, rechts_und_nehmen, zufall, effekte));
    }
}
BENCHMARK_CAPTURE(BM_TickMoveAndTake, two_players, 2);
BENCHMARK_CAPTURE(BM_TickMoveAndTake, take_and_computer, 1);

// One computer move (choice, take, end test) on a dealt board.
void BM_Computerspieler(benchmark::State& lauf) {
    SeededRandom zufall(1);
    GameState vorlage = gedealt(2, 1);
    vorlage.am_zug = 2;
    GameState state = vorlage;
    Effects effekte;
    for (auto _ : lauf) {
        state = vorlage;
        effekte.clear();
        benchmark::DoNotOptimize(Computerspieler(state, zufall, effekte));
    }
}
BENCHMARK(BM_Computerspieler);

// One move of a computer opponent, the mean over the positions of 20 seeded games
// (tessarin_opponent_figures gives the spread: median, 99th percentile, slowest).
void BM_OpponentMove(benchmark::State& lauf, OpponentKind art) {
    const auto stellungen = gespielte_stellungen(20);
    Opponent gegner(art);
    std::size_t i = 0;
    std::int64_t knoten = 0;
    for (auto _ : lauf) {
        const SearchResult r = gegner.wahl(stellungen[i]);
        benchmark::DoNotOptimize(r);
        knoten += r.knoten;
        i = (i + 1) % stellungen.size();
    }
    lauf.counters["nodes"] =
        benchmark::Counter(static_cast<double>(knoten), benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_OpponentMove, greedy, OpponentKind::greedy);
BENCHMARK_CAPTURE(BM_OpponentMove, strong, OpponentKind::strong)->Unit(benchmark::kMicrosecond);

// One Restarten with a generator that keeps its sequence (the draws and the board only).
void BM_RestartenSeeded(benchmark::State& lauf) {
    SeededRandom zufall(3);
    GameState state = gedealt(3, 2);
    Effects effekte;
    for (auto _ : lauf) {
        effekte.clear();
        Restarten(state, zufall, effekte);
        benchmark::DoNotOptimize(state.wert.data());
    }
}
BENCHMARK(BM_RestartenSeeded);

// One Restarten as in the game: the generator is seeded from the clock again.
void BM_RestartenClock(benchmark::State& lauf) {
    ClockRandom zufall;
    GameState state = gedealt(3, 2);
    Effects effekte;
    for (auto _ : lauf) {
        effekte.clear();
        Restarten(state, zufall, effekte);
        benchmark::DoNotOptimize(state.wert.data());
    }
}
BENCHMARK(BM_RestartenClock);

// Random play as in the soak: ticks with random held states, games ending and dealt anew.
void BM_SoakTick(benchmark::State& lauf) {
    const int anzahl_spieler = static_cast<int>(lauf.range(0));
    SeededRandom zufall(4);
    bench::RandomHands haende(5);
    GameState state = gedealt(4, anzahl_spieler);
    Effects effekte;
    for (auto _ : lauf) {
        effekte.clear();
        benchmark::DoNotOptimize(regeltakt(state, haende.next(), zufall, effekte));
    }
    lauf.counters["games"] = static_cast<double>(state.spiel - 1);
}
BENCHMARK(BM_SoakTick)->Arg(1)->Arg(2);

} // namespace
} // namespace tessarin::rules

// The computer opponents' figures: how strong each one is and how long one move takes.
//
// Every figure comes from seeded deals (erster_deal with SeededRandom(seed), seeds 1..deals),
// each played four times: either opponent as player 1 and as player 2, and either player
// opening. A game is played take by take as the rules play it: a take moves the pointer to
// the taken cell, and the game ends when the next mover's line holds no stone.
//
//   Strength: wins, losses and ties of each pairing, in either seat: strong and the series
//   levels below strong against greedy, strong against series level 3, and greedy against
//   itself (what the seat alone is worth).
//   Time per move: every move of the strong opponent in its games against greedy over the
//   first 300 deals at most, each timed twice and the quicker kept, so that another
//   program taking the processor away does not count: median, 99th percentile and slowest,
//   as processor time of this thread and as wall-clock time; with the most nodes, the least
//   depth and the share of moves the exact solver answered.
//
// Usage: tessarin_opponent_figures [deals, default 2500] [node budget] [strong|series]
// (`strong`: only strong against greedy; `series`: only the pairings with the series levels)

#include "rules/rules.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>
#include <vector>

namespace {

using namespace tessarin::rules;
using Clock = std::chrono::steady_clock;

constexpr int kZeitDeals = 300;
constexpr int kZeitLaeufe = 2;
// The series level strong meets: the middle of the ramp, looking four takes ahead.
constexpr int kSerieGegenStark = 3;

// The processor time this thread has used, in microseconds.
double cpu_mikros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// One player of a pairing: an opponent kind, and the level the series opponent plays at.
struct Spieler {
    std::string name;
    OpponentKind art = OpponentKind::greedy;
    int level = 1;
};

struct Zeiten {
    std::vector<double> cpu;  // per move, microseconds
    std::vector<double> wand; // the same moves' wall-clock time
    std::int64_t knoten_max = 0;
    int tiefe_min = kVolleTiefe;
    long exakt = 0;
};

struct Bilanz {
    long siege = 0;
    long niederlagen = 0;
    long remis = 0;
    void zaehlen(int marge) { (marge > 0 ? siege : marge < 0 ? niederlagen : remis) += 1; }
};

// The move of `gegner`, timed kZeitLaeufe times when `zeiten` is given (the search gives the
// same answer every time).
SearchResult ziehen(Opponent& gegner, const GameState& state, Zeiten* zeiten) {
    if (zeiten == nullptr) {
        return gegner.wahl(state);
    }
    SearchResult wahl;
    double cpu = 1e300;
    double wand = 1e300;
    for (int lauf = 0; lauf < kZeitLaeufe; ++lauf) {
        const double cpu_start = cpu_mikros();
        const auto start = Clock::now();
        wahl = gegner.wahl(state);
        const auto dauer = Clock::now() - start;
        cpu = std::min(cpu, cpu_mikros() - cpu_start);
        wand = std::min(wand, std::chrono::duration<double, std::micro>(dauer).count());
    }
    zeiten->cpu.push_back(cpu);
    zeiten->wand.push_back(wand);
    zeiten->knoten_max = std::max(zeiten->knoten_max, wahl.knoten);
    zeiten->tiefe_min = std::min(zeiten->tiefe_min, wahl.tiefe);
    zeiten->exakt += wahl.exakt ? 1 : 0;
    return wahl;
}

// Plays one game from the deal of `seed`; returns player 1's score less player 2's. The moves
// of player `zeiten_fuer` are timed into `zeiten` when it is given.
int spielen(std::uint32_t seed, int eroeffner, const Spieler& s1, Opponent& g1, const Spieler& s2,
            Opponent& g2, Zeiten* zeiten, int zeiten_fuer) {
    SeededRandom zufall(seed);
    GameState state;
    erster_deal(state, zufall);
    state.am_zug = eroeffner;
    while (true) {
        const int spieler = state.am_zug;
        state.level = spieler == 1 ? s1.level : s2.level;
        const SearchResult wahl =
            ziehen(spieler == 1 ? g1 : g2, state, spieler == zeiten_fuer ? zeiten : nullptr);
        if (wahl.spalte == 0) {
            std::fprintf(stderr, "no take in a line that holds a stone (seed %u)\n", seed);
            std::exit(1);
        }
        (spieler == 1 ? state.punkte1 : state.punkte2) += state.feld(wahl.spalte, wahl.zeile);
        state.feld(wahl.spalte, wahl.zeile) = 0;
        state.spalte = wahl.spalte;
        state.zeile = wahl.zeile;
        const bool ende =
            spieler == 1 ? spalte_leer(state, state.spalte) : zeile_leer(state, state.zeile);
        if (ende) {
            return state.punkte1 - state.punkte2;
        }
        state.am_zug = spieler == 1 ? 2 : 1;
    }
}

// `a` against `b` over `deals` deals: a row each for a as player 1 and as player 2.
void paarung(const Spieler& a, const Spieler& b, int deals, std::int64_t budget,
             Zeiten* zeiten = nullptr) {
    Opponent ga(a.art, budget);
    Opponent gb(b.art, budget);
    Bilanz als1;
    Bilanz als2;
    const auto start = Clock::now();
    for (int d = 1; d <= deals; ++d) {
        const auto seed = static_cast<std::uint32_t>(d);
        Zeiten* z = d <= kZeitDeals ? zeiten : nullptr;
        for (const int eroeffner : {1, 2}) {
            als1.zaehlen(spielen(seed, eroeffner, a, ga, b, gb, z, 1));
            als2.zaehlen(-spielen(seed, eroeffner, b, gb, a, ga, z, 2));
        }
    }
    const double sekunden = std::chrono::duration<double>(Clock::now() - start).count();
    const auto zeile = [&](const char* sitz, const Bilanz& x) {
        const long entschieden = x.siege + x.niederlagen;
        std::printf("| %s | %s | %s | %ld | %ld | %ld | %.1f %% |\n", a.name.c_str(),
                    b.name.c_str(), sitz, x.siege, x.niederlagen, x.remis,
                    entschieden > 0
                        ? 100.0 * static_cast<double>(x.siege) / static_cast<double>(entschieden)
                        : 0.0);
    };
    zeile("player 1", als1);
    zeile("player 2", als2);
    std::fflush(stdout);
    std::fprintf(stderr, "%s against %s: %d games in %.0f s\n", a.name.c_str(), b.name.c_str(),
                 4 * deals, sekunden);
}

double quantil(std::vector<double> werte, double q) {
    std::sort(werte.begin(), werte.end());
    const auto i = static_cast<std::size_t>(q * static_cast<double>(werte.size() - 1) + 0.5);
    return werte[i];
}

} // namespace

int main(int argc, char** argv) {
    const int deals = argc > 1 ? std::atoi(argv[1]) : 2500;
    const std::int64_t budget = argc > 2 ? std::atoll(argv[2]) : kKnotenBudget;
    const bool nur_stark = argc > 3 && std::string(argv[3]) == "strong";
    if (deals < 1 || budget < 1) {
        std::fprintf(stderr,
                     "usage: tessarin_opponent_figures [deals] [node budget] [strong|series]\n");
        return 2;
    }
    const Spieler greedy{"greedy", OpponentKind::greedy, 1};
    const Spieler strong{"strong", OpponentKind::strong, 1};
    std::vector<Spieler> serie;
    for (int level = 2; level < kSerieStarkAb; ++level) {
        serie.push_back({"series level " + std::to_string(level), OpponentKind::series, level});
    }

    std::printf("%d deals, each played 4 times (either seat, either opener): %d games per "
                "pairing; node budget %lld\n\n",
                deals, 4 * deals, static_cast<long long>(budget));
    std::printf("| Opponent | against | in the seat of | wins | losses | ties | wins of the "
                "decided |\n|---|---|---|---|---|---|---|\n");
    if (argc > 3 && std::string(argv[3]) == "series") {
        for (const Spieler& s : serie) {
            paarung(s, greedy, deals, budget);
        }
        paarung(strong, serie[kSerieGegenStark - 2], deals, budget);
        return 0;
    }
    Zeiten zeiten;
    paarung(strong, greedy, deals, budget, &zeiten);
    if (!nur_stark) {
        for (const Spieler& s : serie) {
            paarung(s, greedy, deals, budget);
        }
        paarung(strong, serie[kSerieGegenStark - 2], deals, budget);
        paarung(greedy, greedy, deals, budget);
    }

    std::printf("\nTime per move of the strong opponent: %zu moves of its games against greedy "
                "(the quicker of %d runs each)\n\n",
                zeiten.cpu.size(), kZeitLaeufe);
    std::printf("| time | median | 99th percentile | slowest |\n|---|---|---|---|\n");
    const auto zeitzeile = [](const char* name, const std::vector<double>& t) {
        std::printf("| %s | %.0f µs | %.0f µs | %.0f µs |\n", name, quantil(t, 0.5),
                    quantil(t, 0.99), *std::max_element(t.begin(), t.end()));
    };
    zeitzeile("processor", zeiten.cpu);
    zeitzeile("wall clock", zeiten.wand);
    std::printf("\n| most nodes | least depth | answered by the exact solver |\n|---|---|---|\n");
    std::printf("| %lld | %d | %.0f %% |\n", static_cast<long long>(zeiten.knoten_max),
                zeiten.tiefe_min,
                100.0 * static_cast<double>(zeiten.exakt) / static_cast<double>(zeiten.cpu.size()));
    return 0;
}

#pragma once

// The game-tree search behind the stronger computer opponents: negamax with alpha-beta pruning
// (a window of width one for all but the first take) over the stones still on the board, with
// move ordering, a transposition table and iterative deepening under a budget counted in
// nodes. Nothing here looks at a clock, so the same position with the same limits always gets
// the same move.
//
// At the search's horizon a position is estimated at half the highest stone the player to
// move could take; takes are tried in the order of their stone less the highest stone of the
// line they hand over, the best take of an earlier, shallower search first.
//
// A position, as the search sees it, is the set of cells still holding a stone, the line the
// player to move steers along (player 1: the pointer's row, player 2: its column) and that
// player. Its value is the margin the player to move can make from here on: the sum of their
// own takes less the other player's, with best play on both sides. The scores already made
// do not change which take is best, so the search leaves them out.

#include "rules/game_state.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tessarin::rules {

// Nodes one move of the strong opponent may visit: enough to look eight takes ahead or more
// and to solve the last sixteen stones exactly, and few enough that the slowest move stays
// within 2 ms (bench/rules/opponent_figures.cpp measures both). More buys little: four
// times as many nodes win about one game in a hundred more against greedy.
inline constexpr std::int64_t kKnotenBudget = 24000;
// From this many stones left the search plays the game to its end (the exact solver).
inline constexpr int kExaktAbSteinen = 16;
// A depth beyond any game: every ply takes a stone.
inline constexpr int kVolleTiefe = 64;

struct SearchLimits {
    std::int64_t knoten = kKnotenBudget; // node budget of one move; at least 1
    int tiefe = kVolleTiefe;             // plies the search may look ahead, at least 1
    int exakt_ab = kExaktAbSteinen;      // solve exactly once this few stones are left; 0: never
};

struct SearchResult {
    // The cell to take, in the line of the player to move; 0, 0 when that line holds no stone.
    int spalte = 0;
    int zeile = 0;
    int wert = 0;            // the margin the searched move promises from here on (see above)
    int tiefe = 0;           // plies of the deepest search whose result was used
    bool exakt = false;      // the whole rest of the game was searched
    std::int64_t knoten = 0; // nodes visited, never more than the budget
};

class Search {
public:
    Search();

    // The best take for the player to move (state.am_zug) found within the limits. The scores,
    // the series counters and sperre play no part.
    SearchResult waehlen(const GameState& state, const SearchLimits& limits);

    // Plays the rest of the game out with best play on both sides, without depth limit, and
    // within the node budget: the result is exakt unless the budget ran out first.
    SearchResult loesen(const GameState& state, std::int64_t knoten);

private:
    struct Eintrag {
        std::uint64_t belegt = 0;
        std::uint16_t generation = 0;
        std::int16_t wert = 0;
        std::uint8_t linie = 0; // line | mover << 3
        std::int8_t tiefe = 0;
        std::uint8_t art = 0;  // exact value, lower bound or upper bound
        std::uint8_t zug = 64; // the best take's cell, 64 for none
    };

    void beginnen(const GameState& state, std::int64_t knoten);
    // The highest stone of a line, 0 when it holds none.
    int hoechster(std::uint64_t belegt, int linie, int spieler) const;
    int negamax(std::uint64_t belegt, int linie, int spieler, int tiefe, int alpha, int beta);
    // One search of the root's takes to `tiefe` plies, best first; false when the budget ran
    // out before the first take was searched. On success `wahl` and `wert` hold its best.
    bool wurzel(int tiefe, int& wahl, int& wert);
    SearchResult ergebnis(int zelle, int wert, int tiefe, bool exakt) const;

    std::vector<Eintrag> tabelle_;
    std::uint16_t generation_ = 0;

    std::array<std::int8_t, 64> werte_{}; // the stone of cell bit c * 8 + r (0-based)
    // The cells of each line (rows 0..7, then columns as 8..15) by their stones, highest first.
    std::array<std::array<std::uint8_t, 8>, 16> rangfolge_{};
    std::uint64_t belegt_ = 0; // the root position
    int linie_ = 0;
    int spieler_ = 0; // 0: player 1 (a row), 1: player 2 (a column)
    std::array<int, 8> wurzel_zuege_{};
    int wurzel_anzahl_ = 0;

    std::int64_t budget_ = 0;
    std::int64_t knoten_ = 0;
    bool abgebrochen_ = false;
};

} // namespace tessarin::rules

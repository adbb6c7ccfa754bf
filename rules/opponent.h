#pragma once

// Which computer plays, chosen once for the whole program run: the greedy one that takes the
// highest stone of its line, the strong one that searches (rules/search.h), or the series one
// whose search grows with `level`.

#include "rules/game_state.h"
#include "rules/search.h"

#include <cstdint>

namespace tessarin::rules {

enum class OpponentKind {
    greedy, // the highest stone of the line, the first among equals
    strong, // the search with the full budget, the exact solver near the end
    series, // greedy at level 1; every level above looks further ahead, up to strong
};

// From this level on the series opponent plays as the strong one.
inline constexpr int kSerieStarkAb = 6;

// The node budget of the series opponent at `level` when strong has `knoten`: 0 (greedy) at
// level 1, then a quarter of the next level's each level down from kSerieStarkAb, where it is
// strong's own (with 24,000: 94, 375, 1,500, 6,000, then 24,000). A larger budget searches
// deeper.
std::int64_t serien_knoten(int level, std::int64_t knoten = kKnotenBudget);

// The highest stone in the line of the player to move (player 2: the pointer's column, the
// topmost among equals; player 1: the pointer's row, the leftmost among equals); 0, 0 when the
// line holds none.
SearchResult gierige_wahl(const GameState& state);

class Opponent {
public:
    explicit Opponent(OpponentKind art = OpponentKind::greedy, std::int64_t knoten = kKnotenBudget);

    OpponentKind art() const { return art_; }
    std::int64_t knoten_budget() const { return knoten_; }

    // The take of this opponent for the player to move (state.am_zug), in that player's line;
    // spalte and zeile are 0 when the line holds no stone. The same state always gets the same
    // take; the scores, sperre and the series counters other than `level` play no part.
    SearchResult wahl(const GameState& state);

private:
    OpponentKind art_;
    std::int64_t knoten_;
    Search suche_;
};

} // namespace tessarin::rules

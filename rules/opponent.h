#pragma once

// Which computer plays, chosen once for the whole program run: the greedy one that takes the
// highest stone of its line, the strong one that searches (rules/search.h), or the series one
// whose look-ahead grows with `level`.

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

// The plies the series opponent looks ahead at `level`: 0 (greedy) at level 1, then 2, 4, 6, 8,
// and no limit from kSerieStarkAb on.
int serien_tiefe(int level);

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

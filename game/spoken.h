#pragma once

// The game in words, for a screen reader: what changed after a step or a take, and the
// read-outs a player asks for (where the pointer stands, its line, the scores, the series).
// Built from the rules' state alone, never from the pixels.

#include "rules/effects.h"
#include "rules/game_state.h"

#include <string>

namespace tessarin::game {

// The players as the name labels show them; empty names are spoken as "Player 1", "Player 2".
struct SpokenNames {
    std::string first;
    std::string second;
};

// A stone's value with its sign ("minus 7", "plus 4"), "empty" for 0.
std::string value_words(int wert);

// Whose move it is, along which line, and where the pointer stands with the stone there:
// "Anna to move along row 3. Pointer on row 3, column 5: plus 4."
std::string where_text(const rules::GameState& state, const SpokenNames& names);

// The mover's line as the board holds it, from its first cell to its last:
// "Row 3, column 1 to 8: minus 6, plus 1, empty, minus 7 (pointer), ...".
std::string line_text(const rules::GameState& state);

// "Scores: Anna plus 5, Bo minus 3."
std::string scores_text(const rules::GameState& state, const SpokenNames& names);

// "Game 2. Level 2, won 1, lost 0."
std::string series_text(const rules::GameState& state);

// What one call of the rules (a player's step or take, the computer's answer, or the board a
// server sent) did from `before` to `after`, with the effects it gave; "" when nothing a
// player hears changed. A take names the taker, the stone and the new scores, then whose move
// it is; the take that ends a game the final scores, the winner and the series, then the new
// deal; a step the pointer's new cell and its stone.
std::string said_after(const rules::GameState& before, const rules::GameState& after,
                       const rules::Effects& effects, const SpokenNames& names);

} // namespace tessarin::game

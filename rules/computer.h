#pragma once

// The computer opponent: in one-player mode it plays player 2.

#include "rules/effects.h"
#include "rules/game_state.h"
#include "rules/opponent.h"
#include "rules/random_source.h"

namespace tessarin::rules {

// The computer's whole turn at once: it takes the highest stone of the pointer's column (the
// topmost among equals; a negative stone when nothing better is left), credits it to
// punkte2, and the pointer jumps to that cell (sperre stays). If player 1's row, the
// pointer's new row, is then empty, the game ends (series counters, Restarten; player 1
// opens the next game); otherwise player 1 is to move.
//
// The frame step calls it after the rules step when anzahl_spieler == 1 and am_zug == 2 and
// the rules step did not end a game; the tick then goes on to draw, also when the computer
// ended a game. Returns true when it ended a game. A column without any stone cannot occur
// there (player 1's take that empties the column ends the game first); should it be asked
// anyway, it leaves everything as it is.
bool Computerspieler(GameState& state, RandomSource& zufall, Effects& effekte);

// The same turn with the stone `gegner` chooses in the pointer's column; with the greedy
// opponent it is exactly the turn above. Only the choice differs: the pointer jumps, sperre
// stays, the end test and the effects are the same. Does nothing unless player 2 is to move.
bool Computerspieler(GameState& state, RandomSource& zufall, Effects& effekte, Opponent& gegner);

// The row of the stone the computer would take in the pointer's column, 0 if none.
int computer_wahl(const GameState& state);

} // namespace tessarin::rules

#pragma once

// Dealing a board: the first deal when the game screen is created, and Restarten at the start
// of every following game.

#include "rules/effects.h"
#include "rules/game_state.h"
#include "rules/random_source.h"

namespace tessarin::rules {

// The first deal of the program run: spiel = 1, level = 1, reseed, 64 stone values drawn
// column by column (column 1 rows 1..8, then column 2, ...), then the start cell: the cell
// left of the pointer is emptied and the pointer stands on the stone right of it. Player 1
// opens; scores and sperre are 0. Names no display effects: the game screen creates its
// sprites from the dealt state (stones column by column, the pointer, the background).
void erster_deal(GameState& state, RandomSource& zufall);

// Deals the next game on the existing stones: reseed, all 64 cells drawn anew, the start cell
// chosen as in the first deal, sperre = 0, the turn goes to the player who did not take the
// last stone of the finished game, both scores 0. The series counters and anzahl_spieler stay.
// Effects: BoardDealt, PointerMoved, and "0" in txt_punkte1 and txt_punkte2 (their colours
// stay as the last score change left them).
void Restarten(GameState& state, RandomSource& zufall, Effects& effekte);

// One stone value: (random below 23) - 11, drawn again while it is 0.
int stein_ziehen(RandomSource& zufall);

} // namespace tessarin::rules

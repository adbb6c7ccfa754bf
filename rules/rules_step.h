#pragma once

// The rules step that runs once per tick of the game screen's timer, split where the frame
// step reads the input between its parts:
//
//     abkuehlen(state);                                      // 1. cool-down
//     Input input = <read the input states>;                 // 2. input reader
//     bool ende = regelschritt(state, input, zufall, effekte);  // 3. moves, take, end test
//     if (!ende && state.anzahl_spieler == 1 && state.am_zug == 2)
//         Computerspieler(state, zufall, effekte);           // 4. computer (rules/computer.h)
//     <carry out effekte in order>; if (!ende) <draw the frame>;
//
// A tick whose rules step ended a game draws nothing; the next game's board is first drawn in
// the next tick, but its effects (series labels, new board) belong to this tick.

#include "rules/effects.h"
#include "rules/game_state.h"
#include "rules/random_source.h"

namespace tessarin::rules {

// Step 1: sperre = sperre - 1 (it may go below 0; it stops at the lowest 32-bit value rather
// than wrap around).
void abkuehlen(GameState& state);

// Steps 2 to 6 for the input states held in this tick:
// - down/up (player 2 only) move the pointer along its column, left/right (player 1 only)
//   along its row, wrapping at the edges and passing over empty cells; only while sperre <= 0,
//   and each move sets sperre = 15, so at most one move per tick (down, up, left, right are
//   tried in this order);
// - button 1 takes the stone under the pointer for the player to move, whatever sperre says,
//   and sets sperre = 15; on an empty cell it does nothing; after a game's end it takes
//   nothing until it has been released (knopf_loslassen);
// - after a take the game ends when the next mover's line (player 1: the pointer's row,
//   player 2: the pointer's column) holds no stone: the series counters are updated and
//   Restarten deals the next game. Otherwise the turn passes.
// Returns true when a game ended in this step.
bool regelschritt(GameState& state, const Input& input, RandomSource& zufall, Effects& effekte);

// Takes the stone under the pointer for the player to move: adds its value to punkte1 or
// punkte2 (with the score label's text and colour) and empties the cell.
void punkte_zaehlen(GameState& state, Effects& effekte);

// The end of a game, counted from player 1's side: a win raises level and gewonnen, a loss
// lowers level (never below 1) and raises verloren, a tie changes neither; spiel goes up by
// one; button 1 has to be released before it takes again; then Restarten deals the next game.
void spielende(GameState& state, RandomSource& zufall, Effects& effekte);

// Is every cell of row r, or of column c, empty?
bool zeile_leer(const GameState& state, int r);
bool spalte_leer(const GameState& state, int c);

namespace detail {
// Takes the stone of cell (c, r) for `spieler` (1 or 2); shared with the computer.
void stein_nehmen(GameState& state, int spieler, int c, int r, Effects& effekte);
} // namespace detail

} // namespace tessarin::rules

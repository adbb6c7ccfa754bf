#pragma once

// Boards written as text, so a test reads like the rule it checks. Eight rows, top row first,
// each with eight cells separated by spaces: a value (-11..11), "." for an empty cell, and the
// pointer's cell in brackets, "[5]" or "[.]" (without brackets the pointer is on (1, 1)):
//
//     brett({" .  .  .  .  .  .  .  .",
//            " . [3] .  .  .  .  .  .",
//            ...});

#include "rules/game_state.h"

#include <array>
#include <string>
#include <string_view>

namespace tessarin::rules::testing {

using BrettText = std::array<std::string_view, 8>;

// A state with that board and pointer; everything else as at program start (player 1 to move,
// sperre 0). Throws std::invalid_argument on a malformed board.
GameState brett(const BrettText& zeilen);

// The board of a state written in the same form, one line per row, for comparisons.
std::string als_text(const GameState& state);

// The board text normalised (parsed and written again), to compare with als_text.
std::string als_text(const BrettText& zeilen);

} // namespace tessarin::rules::testing

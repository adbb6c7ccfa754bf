#pragma once

// The game state as the messages carry it: the full state, the changes of one move, and the
// digest both sides compare after every move.

#include "online/protocol/messages.h"
#include "rules/game_state.h"

#include <cstdint>
#include <string>

namespace tessarin::online {

// The 64 cells column by column (column 1 rows 1..8, then column 2, ...), one letter each:
// 'a' + value + 11, so 'l' is an empty cell.
std::string board_text(const rules::GameState& state);

FullState full_state(const rules::GameState& state, std::int64_t number);
// The state a full-state message describes; sperre, knopf_loslassen and anzahl_spieler are
// left as `base` has them (they are each screen's own).
rules::GameState game_state(const FullState& message, rules::GameState base = {});

// What both sides agree on: board, pointer, turn, scores and series counters (FNV-1a).
std::uint64_t digest(const rules::GameState& state);

// The change of one move that did not end a game, as the server sends it.
Delta delta_after(const rules::GameState& after, std::int64_t number, Move move);
// Carries a delta out on the state as it was before the move; true when the result's digest
// is the delta's (else the state has drifted and the full state should be asked for).
bool apply_delta(rules::GameState& state, const Delta& delta);

} // namespace tessarin::online

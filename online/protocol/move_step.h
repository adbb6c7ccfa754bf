#pragma once

// One move of online play carried out by the rules, the same way on the server (the authority)
// and in a client (its own move shown at once): each move message is one fresh press, with no
// cool-down left from an earlier step and the button pressed anew.

#include "online/protocol/messages.h"
#include "rules/effects.h"
#include "rules/game_state.h"
#include "rules/random_source.h"

namespace tessarin::online {

struct MoveStep {
    rules::GameState after; // the state after the move (as before when the rules refused it)
    rules::Effects effekte; // empty when the rules refused it (a take on an empty cell, a
                            // direction that is not the mover's)
    bool ended = false;     // the move ended a game and `after` holds the next deal
};

MoveStep step_move(const rules::GameState& before, Move move, rules::RandomSource& zufall);

} // namespace tessarin::online

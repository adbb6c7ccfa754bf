#pragma once

// Positions from seeded games of greedy against greedy, for the search's tests and benchmarks.

#include "rules/game_state.h"

#include <vector>

namespace tessarin::rules {

// Every position with a player to move, from the opening to the last take, of the games dealt
// with seeds 1..deals; even seeds open with player 1, odd ones with player 2.
std::vector<GameState> gespielte_stellungen(int deals);

} // namespace tessarin::rules

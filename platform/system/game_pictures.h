#pragma once

// The game's pictures where they come apart from the program: the browser's site brings the
// game's picture set in a package of its own, so that the start menu, which needs none of it,
// shows before it has come. The page fetches the package at the player's first touch or key;
// the program asks for it itself when it needs it sooner. When it has come, an event that
// belongs to no window says so (the application's handler gets it). Elsewhere the set comes
// with the program.

namespace tessarin::platform {

// Whether the set comes apart from the program (it may not be there yet at the start).
bool game_pictures_come_apart();

// Starts fetching the set, once (nothing where it came with the program).
void ask_for_game_pictures();

} // namespace tessarin::platform

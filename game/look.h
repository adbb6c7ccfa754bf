#pragma once

namespace tessarin::game {

// How the board looks, as the player set it: both off is the game's own look.
struct Look {
    // The clear set of stones: the sign by shape and the digits standing out for every colour
    // vision (pictures "clear1".."clear-11").
    bool clear_stones = false;
    // The pointer's ring without the pulse: its first frame, held.
    bool still_pointer = false;

    friend bool operator==(const Look&, const Look&) = default;
};

} // namespace tessarin::game

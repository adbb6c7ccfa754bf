#pragma once

// How fast one player may steer. At one keyboard the rules' cool-down (sperre) allows one
// step per 15 ticks, ticks paced by the display: 4 steps a second at 60 Hz, 16 at 240 Hz.
// The server keeps no ticks; it lets each player steer at up to one step per kStepInterval
// on average, with a burst of kStepBurst for steps the network delivers bunched together.
// That is above every honest pace and far below what a script could send. Takes are not
// counted: each one hands the turn to the other player.

#include <algorithm>
#include <chrono>

namespace tessarin::server {

using Millis = std::chrono::milliseconds;

inline constexpr Millis kStepInterval{50};
inline constexpr int kStepBurst = 5;

class StepPace {
public:
    // Takes one step's allowance at `now`; false when the player is above the pace.
    bool take(Millis now) {
        const Millis full = kStepInterval * kStepBurst;
        // The allowance is kept as the time it was last empty: at most `full` ago.
        empty_since_ = std::max(empty_since_, now - full);
        if (now - empty_since_ < kStepInterval) {
            return false;
        }
        empty_since_ += kStepInterval;
        return true;
    }

    bool operator==(const StepPace&) const = default;

private:
    Millis empty_since_{Millis::min() / 2};
};

} // namespace tessarin::server

#pragma once

// Paces presents to one per refresh period where nothing else does: sleeps until the next
// slot of a fixed grid, so the average rate is exactly the refresh rate and nobody spins.

#include "platform/loop/clock.h"

namespace tessarin::platform {

class FramePacer {
public:
    FramePacer(Clock& clock, Clock::duration period);

    Clock::duration period() const { return period_; }
    void set_period(Clock::duration period);

    // Sleeps until the next slot. A caller late by less than a period does not sleep and
    // keeps the grid (the next wait makes up for it); one late by more starts a new grid.
    void wait();
    // A present that waited for the vertical blank itself ended at `when`: the next slot is
    // one period after it.
    void restart_after(Clock::time_point when);
    // When wait() returns at once: the grid's next slot (any time before the first wait).
    Clock::time_point next_slot() const { return started_ ? next_ : Clock::time_point::min(); }

private:
    Clock& clock_;
    Clock::duration period_;
    Clock::time_point next_{};
    bool started_ = false;
};

// The refresh period of the display a window is on: 60 Hz where the mode reports none.
Clock::duration refresh_period_of(int refresh_rate_hz);

} // namespace tessarin::platform

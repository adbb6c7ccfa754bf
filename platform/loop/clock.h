#pragma once

// The monotonic clock and sleeping, behind a seam so that the loop and the pacing can be
// tested with a clock of the test's own.

#include <chrono>

namespace tessarin::platform {

class Clock {
public:
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<std::chrono::steady_clock, duration>;

    virtual ~Clock() = default;
    virtual time_point now() = 0;
    // Returns at `deadline` or shortly after; at once when it has passed.
    virtual void sleep_until(time_point deadline) = 0;
};

// The process's steady clock; sleeping blocks the thread (no spinning).
class SteadyClock final : public Clock {
public:
    time_point now() override;
    void sleep_until(time_point deadline) override;
};

// One instance for everybody that needs the real clock.
Clock& steady_clock();

} // namespace tessarin::platform

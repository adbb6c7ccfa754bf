#pragma once

#include "platform/loop/clock.h"

namespace tessarin::platform::testing {

// A clock that only moves when told to, or when somebody sleeps on it.
class FakeClock final : public Clock {
public:
    time_point now() override { return now_; }
    void sleep_until(time_point deadline) override {
        ++sleeps;
        if (deadline > now_) {
            now_ = deadline;
        }
    }
    void advance(duration d) { now_ += d; }
    void set(time_point t) { now_ = t; }

    int sleeps = 0;

private:
    time_point now_{std::chrono::seconds(1000)};
};

} // namespace tessarin::platform::testing

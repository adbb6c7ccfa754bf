#include "platform/loop/frame_pacer.h"

namespace tessarin::platform {

FramePacer::FramePacer(Clock& clock, Clock::duration period) : clock_(clock), period_(period) {}

void FramePacer::set_period(Clock::duration period) {
    period_ = period;
}

void FramePacer::wait() {
    const Clock::time_point now = clock_.now();
    if (!started_ || now - next_ > period_) {
        started_ = true;
        next_ = now;
    } else if (now < next_) {
        clock_.sleep_until(next_);
    }
    next_ += period_;
}

void FramePacer::restart_after(Clock::time_point when) {
    started_ = true;
    next_ = when + period_;
}

Clock::duration refresh_period_of(int refresh_rate_hz) {
    const int rate = refresh_rate_hz > 0 ? refresh_rate_hz : 60;
    return std::chrono::nanoseconds(1'000'000'000LL / rate);
}

} // namespace tessarin::platform

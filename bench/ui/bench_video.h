#pragma once

// Video for the benchmarks: the display when there is one, SDL's offscreen driver otherwise.

#include "platform/loop/clock.h"
#include "platform/loop/sdl_init.h"

#include <cstdlib>
#include <memory>

namespace tessarin::platform::bench {

inline std::unique_ptr<SdlSubsystems> start_video() {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    return std::make_unique<SdlSubsystems>(SDL_INIT_VIDEO);
}

// A clock whose sleeps cost nothing: measures the presenter's own work without its pacing.
class NoSleepClock final : public Clock {
public:
    time_point now() override { return now_; }
    void sleep_until(time_point deadline) override {
        if (deadline > now_) {
            now_ = deadline;
        }
    }

private:
    time_point now_{};
};

} // namespace tessarin::platform::bench

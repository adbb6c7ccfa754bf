#pragma once

#include "platform/loop/sdl_init.h"

#include <gtest/gtest.h>

namespace tessarin::platform::testing {

// SDL video under the offscreen driver for the duration of a test.
class OffscreenVideo : public ::testing::Test {
protected:
    OffscreenVideo() : video_(start()) {}

private:
    static Uint32 start() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        return SDL_INIT_VIDEO;
    }
    SdlSubsystems video_;
};

} // namespace tessarin::platform::testing

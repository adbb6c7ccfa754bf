#pragma once

// Scoped start-up of SDL subsystems, and the error type for failed SDL calls.

#include <SDL.h>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessarin::platform {

// Thrown when an SDL call fails; the text names the step and carries SDL's own message.
class SdlError : public std::runtime_error {
public:
    explicit SdlError(std::string_view what);
};

// Starts the given SDL subsystems for its lifetime (SDL counts nested starts).
class SdlSubsystems {
public:
    explicit SdlSubsystems(Uint32 flags = SDL_INIT_VIDEO);
    ~SdlSubsystems();
    SdlSubsystems(const SdlSubsystems&) = delete;
    SdlSubsystems& operator=(const SdlSubsystems&) = delete;

private:
    Uint32 flags_;
};

// True when SDL's video is not started or runs a driver that shows nothing (dummy,
// offscreen): no window can be seen, no focus is given.
bool video_is_headless();

} // namespace tessarin::platform

#pragma once

// Where the loop takes its events from, behind a seam so that the loop's rules can be tested
// with a scripted queue.

#include <SDL.h>
#include <chrono>

namespace tessarin::platform {

class EventSource {
public:
    virtual ~EventSource() = default;
    // Takes the next event if one is queued; never blocks.
    virtual bool poll(SDL_Event& event) = 0;
    // Blocks until an event arrives; false on an error of the event system.
    virtual bool wait(SDL_Event& event) = 0;
    // Blocks until an event arrives or `timeout` has passed; false on timeout.
    virtual bool wait_for(SDL_Event& event, std::chrono::milliseconds timeout) = 0;
};

// SDL's own queue.
class SdlEventSource final : public EventSource {
public:
    bool poll(SDL_Event& event) override;
    bool wait(SDL_Event& event) override;
    bool wait_for(SDL_Event& event, std::chrono::milliseconds timeout) override;
};

// The window an event belongs to, 0 when it belongs to the application as a whole.
Uint32 window_id_of(const SDL_Event& event);

} // namespace tessarin::platform

// SDL events made by hand for the tests of the user-interface layer.
#pragma once

#include <SDL.h>

namespace tessarin::platform::sdl_events {

// A window event of the window with this id.
inline SDL_Event window_event(Uint32 window, SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window;
    event.window.event = static_cast<Uint8>(what);
    return event;
}

} // namespace tessarin::platform::sdl_events

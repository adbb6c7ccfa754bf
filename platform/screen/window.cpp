#include "platform/screen/window.h"

// What every system's window does alike: mapping window positions back to picture pixels.

namespace tessarin::platform {

SDL_Point Window::to_picture(SDL_Point window_position) const {
    return platform::to_picture(window_position, placement());
}

SDL_Event Window::to_picture(const SDL_Event& event) const {
    SDL_Event out = event;
    const auto map = [this](Sint32& x, Sint32& y) {
        const SDL_Point p = to_picture(SDL_Point{x, y});
        x = p.x;
        y = p.y;
    };
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        map(out.button.x, out.button.y);
        break;
    case SDL_MOUSEMOTION: {
        map(out.motion.x, out.motion.y);
        const int n = placement().scale;
        out.motion.xrel = event.motion.xrel / n;
        out.motion.yrel = event.motion.yrel / n;
        break;
    }
    default:
        break;
    }
    return out;
}

} // namespace tessarin::platform

#include "platform/screen/surface_update.h"

// Linux and Windows: SDL sends just the rectangles.

namespace tessarin::platform {

int update_window_surface_rects(SDL_Window* window, const SDL_Rect* rects, int count) {
    return SDL_UpdateWindowSurfaceRects(window, rects, count);
}

} // namespace tessarin::platform

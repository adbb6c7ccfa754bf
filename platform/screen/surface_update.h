#pragma once

// Sending parts of a window's surface to the display, each system's way.

#include <SDL.h>

namespace tessarin::platform {

// Shows these rectangles of the window's surface (SDL_UpdateWindowSurfaceRects). On Linux and
// Windows that is SDL's own call. In the browser SDL copies the whole surface into the canvas
// whatever the rectangles, which at a large scale is megabytes for a few changed cells; there
// only the rectangles are copied. Returns 0, or a negative number as SDL does.
int update_window_surface_rects(SDL_Window* window, const SDL_Rect* rects, int count);

} // namespace tessarin::platform

#pragma once

// Small surface helpers shared by the widgets.

#include <SDL.h>

namespace tessarin::platform {

// A colour as a pixel value of the surface's format.
Uint32 map_colour(const SDL_Surface& surface, SDL_Color colour);

// Draws `source` at (x, y) of `target`, clipped to `clip` (and to the target): with its alpha
// when `blend`, as a plain copy otherwise. Same-format plain copies go row by row.
void draw_surface(SDL_Surface& source, SDL_Surface& target, int x, int y, const SDL_Rect& clip,
                  bool blend);

// The intersection of two rectangles (empty w/h when they do not meet).
SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b);

} // namespace tessarin::platform

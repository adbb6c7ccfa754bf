#pragma once

#include "platform/loop/sdl_handles.h"

#include <SDL.h>

namespace tessarin::platform::testing {

inline SurfaceHandle make_surface(int w, int h, Uint32 format = SDL_PIXELFORMAT_RGB888) {
    return SurfaceHandle(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
}

inline Uint32 pixel(const SDL_Surface& s, int x, int y) {
    return static_cast<const Uint32*>(s.pixels)[y * (s.pitch / 4) + x];
}

inline SDL_Color colour_at(const SDL_Surface& s, int x, int y) {
    SDL_Color c{};
    SDL_GetRGBA(pixel(s, x, y), s.format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

inline bool inside(const SDL_Rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// Number of pixels outside `r` that differ from `sentinel`.
inline int changed_outside(const SDL_Surface& s, const SDL_Rect& r, Uint32 sentinel) {
    int changed = 0;
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            if (!inside(r, x, y) && pixel(s, x, y) != sentinel) {
                ++changed;
            }
        }
    }
    return changed;
}

// Columns inside `r` that hold a pixel other than `background`: first and last, -1 if none.
struct InkSpan {
    int first = -1;
    int last = -1;
};
inline InkSpan ink_columns(const SDL_Surface& s, const SDL_Rect& r, Uint32 background) {
    InkSpan span;
    for (int x = r.x; x < r.x + r.w; ++x) {
        for (int y = r.y; y < r.y + r.h; ++y) {
            if (pixel(s, x, y) != background) {
                if (span.first < 0) {
                    span.first = x;
                }
                span.last = x;
                break;
            }
        }
    }
    return span;
}

} // namespace tessarin::platform::testing

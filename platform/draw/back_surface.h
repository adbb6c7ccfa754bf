#pragma once

#include "platform/draw/picture.h"
#include "platform/draw/surface_ptr.h"

#include <SDL.h>

namespace tessarin::platform {

// The 800 x 600 surface every frame is composed on before it is presented.
// Pixel format XRGB8888: pictures are converted to it at load time, so opaque copies are plain
// row copies and keyed copies run SDL's run-length path, which needs equal formats.
class BackSurface {
public:
    static constexpr int width = 800;
    static constexpr int height = 600;
    static constexpr Uint32 pixel_format = SDL_PIXELFORMAT_XRGB8888;

    // Throws std::runtime_error when SDL cannot create the surface.
    BackSurface();

    // The pixels, with every clear and draw so far carried out. Ask again after drawing: a
    // reference kept from before a clear() may miss it until the next draw.
    SDL_Surface& surface() {
        settle();
        return *surface_;
    }
    const SDL_Surface& surface() const {
        settle();
        return *surface_;
    }

    // Fills the whole surface with colour 0, black. Takes effect with the next draw or
    // surface(): a keyed picture of the surface's whole size drawn first then replaces the
    // clear and the copy with one copy of the same result.
    void clear() { clear_pending_ = true; }

    // Copies `frame` (a rectangle of `picture`) with its top-left corner at (x, y), clipped to
    // the surface: keyed when the picture has a key, opaque otherwise. No blending.
    void draw(const Picture& picture, const SDL_Rect& frame, int x, int y);

    // The colour at (x, y); for checks and tests. (x, y) must lie on the surface.
    Rgb pixel(int x, int y) const;

private:
    // Carries out a pending clear.
    void settle() const;
    // Draws a keyed whole-surface picture onto a pending clear in one copy; false if it cannot.
    bool replace_clear(const Picture& picture, const SDL_Rect& frame, int x, int y);
    void copy_opaque(const SDL_Surface& source, SDL_Rect frame, int x, int y);
    void copy_keyed(SDL_Surface& source, const SDL_Rect& frame, int x, int y);

    SurfacePtr surface_;
    mutable bool clear_pending_ = false;
};

} // namespace tessarin::platform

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

    SDL_Surface& surface() { return *surface_; }
    const SDL_Surface& surface() const { return *surface_; }

    // Fills the whole surface with colour 0, black.
    void clear();

    // Copies `frame` (a rectangle of `picture`) with its top-left corner at (x, y), clipped to
    // the surface: keyed when the picture has a key, opaque otherwise. No blending.
    void draw(const Picture& picture, const SDL_Rect& frame, int x, int y);

    // The colour at (x, y); for checks and tests. (x, y) must lie on the surface.
    Rgb pixel(int x, int y) const;

private:
    void copy_opaque(const SDL_Surface& source, SDL_Rect frame, int x, int y);
    void copy_keyed(SDL_Surface& source, const SDL_Rect& frame, int x, int y);

    SurfacePtr surface_;
};

} // namespace tessarin::platform

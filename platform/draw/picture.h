#pragma once

#include "platform/draw/colour.h"
#include "platform/draw/surface_ptr.h"

#include <SDL.h>
#include <optional>

namespace tessarin::platform {

// A picture converted once into the back surface's pixel format, ready to be copied fast.
// With a key, the picture is drawn keyed: a pixel equal to the key in all three channels leaves
// the target unchanged. Without one, every pixel is copied.
class Picture {
public:
    // Converts `source` (any RGB format SDL reads, e.g. 16-bit 5-5-5 or 24-bit). Throws
    // std::runtime_error when SDL cannot convert it or the key would not stay exact.
    Picture(SDL_Surface& source, std::optional<Rgb> key);

    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    const std::optional<Rgb>& key() const { return key_; }

    // The converted pixels (the back surface's format). SDL's blitter wants a mutable source.
    SDL_Surface& surface() const { return *surface_; }

private:
    SurfacePtr surface_;
    std::optional<Rgb> key_;
};

} // namespace tessarin::platform

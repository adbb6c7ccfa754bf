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
    // Converts `source` (any format SDL_LoadBMP yields, e.g. 16-bit 5-5-5 or 24-bit), widening
    // each channel by repeating its bits: a 5-bit level v becomes v * 8 + v div 4, so keys
    // given in widened levels stay exact. Throws std::runtime_error when it cannot.
    Picture(SDL_Surface& source, std::optional<Rgb> key);

    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    const std::optional<Rgb>& key() const { return key_; }

    // The converted pixels (the back surface's format). SDL's blitter wants a mutable source.
    SDL_Surface& surface() const { return *surface_; }

    // For a keyed picture of the back surface's size: the picture with its keyed pixels black,
    // i.e. what a keyed copy onto a cleared back surface leaves. Null otherwise.
    const SDL_Surface* over_black() const { return over_black_.get(); }

private:
    SurfacePtr surface_;
    SurfacePtr over_black_;
    std::optional<Rgb> key_;
};

} // namespace tessarin::platform

#include "platform/draw/picture.h"

#include "platform/draw/back_surface.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tessarin::platform {
namespace {

// The value of pixel (x, y) as SDL stores it, for any 1- to 4-byte format.
Uint32 raw_pixel(const SDL_Surface& surface, int x, int y) {
    const int bytes = surface.format->BytesPerPixel;
    const auto* p =
        static_cast<const std::uint8_t*>(surface.pixels) + y * surface.pitch + x * bytes;
    Uint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

Rgb rgb_of(const SDL_Surface& surface, int x, int y) {
    Rgb c;
    SDL_GetRGB(raw_pixel(surface, x, y), surface.format, &c.r, &c.g, &c.b);
    return c;
}

// Every converted pixel must carry the source's colour exactly (5-bit levels widened
// as v * 8 + v / 4), or keyed pixels could stop matching their key.
void check_exact(const SDL_Surface& source, const SDL_Surface& converted) {
    for (int y = 0; y < source.h; ++y) {
        for (int x = 0; x < source.w; ++x) {
            if (rgb_of(source, x, y) != rgb_of(converted, x, y)) {
                throw std::runtime_error("Picture conversion changed the colour at (" +
                                         std::to_string(x) + ", " + std::to_string(y) + ")");
            }
        }
    }
}

} // namespace

Picture::Picture(SDL_Surface& source, std::optional<Rgb> key) : key_(key) {
    surface_.reset(SDL_ConvertSurfaceFormat(&source, BackSurface::pixel_format, 0));
    if (!surface_) {
        throw std::runtime_error(std::string("Cannot convert picture: ") + SDL_GetError());
    }
    const bool locked = SDL_MUSTLOCK(&source);
    if (locked && SDL_LockSurface(&source) != 0) {
        throw std::runtime_error(std::string("Cannot read picture: ") + SDL_GetError());
    }
    try {
        check_exact(source, *surface_);
    } catch (...) {
        if (locked) {
            SDL_UnlockSurface(&source);
        }
        throw;
    }
    if (locked) {
        SDL_UnlockSurface(&source);
    }

    SDL_SetSurfaceBlendMode(surface_.get(), SDL_BLENDMODE_NONE);
    if (key_) {
        SDL_SetColorKey(surface_.get(), SDL_TRUE,
                        SDL_MapRGB(surface_->format, key_->r, key_->g, key_->b));
        // Run-length coding skips keyed runs whole and copies the rest row-wise;
        // SDL uses it when source and target share a pixel format.
        SDL_SetSurfaceRLE(surface_.get(), 1);
    } else {
        SDL_SetColorKey(surface_.get(), SDL_FALSE, 0);
    }
}

} // namespace tessarin::platform

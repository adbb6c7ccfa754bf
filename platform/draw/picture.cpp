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

// A channel of `bits` bits widened to 8 by repeating its bits: a 5-bit level v becomes
// v * 8 + v div 4 (31 -> 255, 19 -> 156, 2 -> 16). SDL's own tables round differently
// (v * 255 / 31, 22 -> 180 instead of 181), which would break keys given in widened levels.
std::uint8_t widen(Uint32 pixel, Uint32 mask, Uint8 shift, Uint8 loss) {
    const int bits = 8 - loss;
    if (bits <= 0 || mask == 0) {
        return 0;
    }
    const auto top = static_cast<int>(((pixel & mask) >> shift) << loss);
    int result = top;
    for (int filled = bits; filled < 8; filled += bits) {
        result |= top >> filled;
    }
    return static_cast<std::uint8_t>(result & 0xFF);
}

Rgb colour_of(const SDL_Surface& surface, int x, int y) {
    const SDL_PixelFormat& f = *surface.format;
    const Uint32 pixel = raw_pixel(surface, x, y);
    if (f.palette != nullptr) {
        if (pixel >= static_cast<Uint32>(f.palette->ncolors)) {
            return Rgb{};
        }
        const SDL_Color& c = f.palette->colors[pixel];
        return Rgb{c.r, c.g, c.b};
    }
    return Rgb{widen(pixel, f.Rmask, f.Rshift, f.Rloss), widen(pixel, f.Gmask, f.Gshift, f.Gloss),
               widen(pixel, f.Bmask, f.Bshift, f.Bloss)};
}

// Converts to the back surface's format, widening every channel exactly.
SurfacePtr convert(const SDL_Surface& source) {
    if (source.format->BytesPerPixel < 1 || source.format->BytesPerPixel > 4) {
        throw std::runtime_error("Unsupported picture format");
    }
    SurfacePtr result(
        SDL_CreateRGBSurfaceWithFormat(0, source.w, source.h, 32, BackSurface::pixel_format));
    if (!result) {
        throw std::runtime_error(std::string("Cannot convert picture: ") + SDL_GetError());
    }
    for (int y = 0; y < source.h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(result->pixels) +
                                              y * result->pitch);
        for (int x = 0; x < source.w; ++x) {
            const Rgb c = colour_of(source, x, y);
            row[x] = SDL_MapRGB(result->format, c.r, c.g, c.b);
        }
    }
    return result;
}

// The picture with every pixel equal to `key` set to 0, black.
SurfacePtr make_over_black(const SDL_Surface& picture, Uint32 key) {
    SurfacePtr result(
        SDL_CreateRGBSurfaceWithFormat(0, picture.w, picture.h, 32, BackSurface::pixel_format));
    if (!result) {
        throw std::runtime_error(std::string("Cannot convert picture: ") + SDL_GetError());
    }
    for (int y = 0; y < picture.h; ++y) {
        const auto* from = reinterpret_cast<const Uint32*>(
            static_cast<const std::uint8_t*>(picture.pixels) + y * picture.pitch);
        auto* to = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(result->pixels) +
                                             y * result->pitch);
        for (int x = 0; x < picture.w; ++x) {
            to[x] = from[x] == key ? 0 : from[x];
        }
    }
    return result;
}

} // namespace

Picture::Picture(SDL_Surface& source, std::optional<Rgb> key) : key_(key) {
    const bool locked = SDL_MUSTLOCK(&source);
    if (locked && SDL_LockSurface(&source) != 0) {
        throw std::runtime_error(std::string("Cannot read picture: ") + SDL_GetError());
    }
    try {
        surface_ = convert(source);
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
    if (key_ && surface_->w == BackSurface::width && surface_->h == BackSurface::height) {
        over_black_ =
            make_over_black(*surface_, SDL_MapRGB(surface_->format, key_->r, key_->g, key_->b));
    }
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

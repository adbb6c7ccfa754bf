#include "menu/title_picture.h"

#include "platform/draw/bmp_file.h"

#include <algorithm>
#include <filesystem>

namespace tessarin::menu {

namespace {

constexpr Uint32 rgb_bits = 0x00FFFFFF; // XRGB8888 without its unused byte

Uint32 pixel_at(const SDL_Surface& surface, int x, int y) {
    const auto* row = static_cast<const Uint8*>(surface.pixels) + y * surface.pitch;
    return reinterpret_cast<const Uint32*>(row)[x];
}

void require_xrgb(const SDL_Surface& surface) {
    if (surface.format->format != SDL_PIXELFORMAT_RGB888 || SDL_MUSTLOCK(&surface)) {
        throw std::invalid_argument("Title picture surfaces must be unlocked XRGB8888");
    }
}

} // namespace

platform::SurfaceHandle load_title_picture(const std::filesystem::path& file) {
    const platform::SurfaceHandle loaded(platform::load_bmp(file));
    if (!loaded) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) {
            throw TitlePictureError("Title picture \"" + file.string() + "\" not found");
        }
        throw TitlePictureError("Cannot read the title picture \"" + file.string() +
                                "\": " + SDL_GetError());
    }
    platform::SurfaceHandle picture(
        SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB888, 0));
    if (!picture || picture->w <= 0 || picture->h <= 0) {
        throw TitlePictureError("Cannot convert the title picture \"" + file.string() +
                                "\": " + SDL_GetError());
    }
    return picture;
}

SDL_Color transparent_colour_of(const SDL_Surface& picture) {
    require_xrgb(picture);
    SDL_Color colour{0, 0, 0, 255};
    SDL_GetRGB(pixel_at(picture, 0, picture.h - 1), picture.format, &colour.r, &colour.g,
               &colour.b);
    return colour;
}

void draw_without_key(const SDL_Surface& picture, SDL_Surface& target, SDL_Color key) {
    require_xrgb(picture);
    require_xrgb(target);
    const Uint32 key_bits = SDL_MapRGB(picture.format, key.r, key.g, key.b) & rgb_bits;
    const int width = std::min(picture.w, target.w);
    const int height = std::min(picture.h, target.h);
    for (int y = 0; y < height; ++y) {
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target.pixels) + y * target.pitch);
        for (int x = 0; x < width; ++x) {
            const Uint32 colour = pixel_at(picture, x, y) & rgb_bits;
            if (colour != key_bits) {
                to[x] = colour;
            }
        }
    }
}

} // namespace tessarin::menu

#pragma once

#include "assets/picture_table.h"

#include <SDL.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarin::assets::testing {

inline const std::filesystem::path picture_dir{TESSARIN_PICTURE_DIR};

struct Colour {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Colour& c) {
        return out << '(' << c.r << ", " << c.g << ", " << c.b << ')';
    }
};

inline Colour grey(int v) {
    return {v, v, v};
}

// A picture as SDL_LoadBMP gives it to the game.
class LoadedPicture {
public:
    explicit LoadedPicture(const std::string& file)
        : surface_(SDL_LoadBMP((picture_dir / file).string().c_str()), SDL_FreeSurface) {
        if (!surface_) {
            throw std::runtime_error("SDL_LoadBMP(" + file + "): " + SDL_GetError());
        }
    }

    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    const SDL_PixelFormat& format() const { return *surface_->format; }

    std::uint32_t raw(int x, int y) const {
        if (x < 0 || y < 0 || x >= width() || y >= height()) {
            throw std::out_of_range("pixel outside the picture");
        }
        const int bpp = surface_->format->BytesPerPixel;
        const auto* p =
            static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch + x * bpp;
        std::uint32_t value = 0;
        for (int i = bpp - 1; i >= 0; --i) {
            value = (value << 8) | p[i];
        }
        return value;
    }

    // The pixel's colour in 8 bits per channel. A 16-bit pixel's 5-bit levels widen to
    // v * 8 + v / 4 (SDL's own expansion, v * 255 / 31 rounded down, is one lower for some).
    Colour rgb(int x, int y) const {
        if (surface_->format->BytesPerPixel == 2) {
            const Colour l = levels(x, y);
            return {widen(l.r), widen(l.g), widen(l.b)};
        }
        Uint8 r = 0;
        Uint8 g = 0;
        Uint8 b = 0;
        SDL_GetRGB(raw(x, y), surface_->format, &r, &g, &b);
        return {r, g, b};
    }

    int alpha(int x, int y) const {
        Uint8 r = 0;
        Uint8 g = 0;
        Uint8 b = 0;
        Uint8 a = 0;
        SDL_GetRGBA(raw(x, y), surface_->format, &r, &g, &b, &a);
        return a;
    }

    // The stored 5-bit levels of a 16-bit 5-5-5 pixel.
    Colour levels(int x, int y) const {
        const std::uint32_t v = raw(x, y);
        return {static_cast<int>((v >> 10) & 31u), static_cast<int>((v >> 5) & 31u),
                static_cast<int>(v & 31u)};
    }

private:
    static int widen(int level) { return level * 8 + level / 4; }

    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface_;
};

inline std::vector<PictureEntry> generated_table() {
    std::ifstream in(picture_dir / std::string(picture_table_file));
    if (!in) {
        throw std::runtime_error("no picture table in " + picture_dir.string());
    }
    return read_picture_table(in);
}

// The table entry of a named item.
inline PictureEntry entry_named(const std::string& name) {
    for (const PictureEntry& e : generated_table()) {
        if (e.name == name) {
            return e;
        }
    }
    throw std::runtime_error("no item " + name);
}

inline LoadedPicture load_item(const std::string& name) {
    return LoadedPicture(entry_named(name).file);
}

} // namespace tessarin::assets::testing

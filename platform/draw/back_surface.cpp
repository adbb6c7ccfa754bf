#include "platform/draw/back_surface.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace tessarin::platform {

BackSurface::BackSurface()
    : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, pixel_format)) {
    if (!surface_) {
        throw std::runtime_error(std::string("Cannot create the back surface: ") + SDL_GetError());
    }
    SDL_SetSurfaceBlendMode(surface_.get(), SDL_BLENDMODE_NONE);
    clear();
    settle();
}

// Colour 0 is all bytes zero in XRGB8888. SDL_FillRect writes with streaming stores that push
// the surface out of the cache just before the frame is drawn on it; memset keeps it there.
void BackSurface::settle() const {
    if (clear_pending_) {
        clear_pending_ = false;
        std::memset(surface_->pixels, 0, static_cast<std::size_t>(surface_->pitch) * height);
    }
}

bool BackSurface::replace_clear(const Picture& picture, const SDL_Rect& frame, int x, int y) {
    const SDL_Surface* over_black = picture.over_black();
    if (over_black == nullptr || x != 0 || y != 0 || frame.x != 0 || frame.y != 0 ||
        frame.w != width || frame.h != height || over_black->pitch != surface_->pitch) {
        return false;
    }
    clear_pending_ = false;
    SDL_memcpy(surface_->pixels, over_black->pixels,
               static_cast<std::size_t>(surface_->pitch) * height);
    return true;
}

void BackSurface::draw(const Picture& picture, const SDL_Rect& frame, int x, int y) {
    if (clear_pending_ && replace_clear(picture, frame, x, y)) {
        return;
    }
    settle();
    if (picture.key()) {
        copy_keyed(picture.surface(), frame, x, y);
    } else {
        copy_opaque(picture.surface(), frame, x, y);
    }
}

// Opaque pictures share the back surface's format, so a copy is one memcpy per row; measured
// about four times faster than SDL_BlitSurface, which takes a streaming-store path here.
// SDL_memcpy is a real call into the C library's memcpy: a plain memcpy gets inlined by GCC as
// `rep movsq`, which measured twice as slow for these short rows.
void BackSurface::copy_opaque(const SDL_Surface& source, SDL_Rect frame, int x, int y) {
    // Keep the frame inside the picture.
    const int left = std::max(frame.x, 0);
    const int top = std::max(frame.y, 0);
    const int right = std::min(frame.x + frame.w, source.w);
    const int bottom = std::min(frame.y + frame.h, source.h);
    x += left - frame.x;
    y += top - frame.y;
    frame = SDL_Rect{left, top, right - left, bottom - top};

    // Clip the target rectangle to the surface.
    const int dst_left = std::max(x, 0);
    const int dst_top = std::max(y, 0);
    const int dst_right = std::min(x + frame.w, width);
    const int dst_bottom = std::min(y + frame.h, height);
    if (dst_right <= dst_left || dst_bottom <= dst_top) {
        return;
    }
    const int src_x = frame.x + (dst_left - x);
    const int src_y = frame.y + (dst_top - y);
    const auto row_bytes = static_cast<std::size_t>(dst_right - dst_left) * 4;

    const auto* src =
        static_cast<const std::uint8_t*>(source.pixels) + src_y * source.pitch + src_x * 4;
    auto* dst =
        static_cast<std::uint8_t*>(surface_->pixels) + dst_top * surface_->pitch + dst_left * 4;
    for (int row = dst_top; row < dst_bottom; ++row) {
        SDL_memcpy(dst, src, row_bytes);
        src += source.pitch;
        dst += surface_->pitch;
    }
}

// SDL's colour-keyed blit with no blending; it clips to the surface itself.
void BackSurface::copy_keyed(SDL_Surface& source, const SDL_Rect& frame, int x, int y) {
    SDL_Rect src = frame;
    SDL_Rect dst{x, y, frame.w, frame.h};
    SDL_BlitSurface(&source, &src, surface_.get(), &dst);
}

Rgb BackSurface::pixel(int x, int y) const {
    settle();
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
    Uint32 value = 0;
    std::memcpy(&value, row + x * 4, sizeof value);
    Rgb c;
    SDL_GetRGB(value, surface_->format, &c.r, &c.g, &c.b);
    return c;
}

} // namespace tessarin::platform

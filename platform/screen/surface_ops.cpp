#include "platform/screen/surface_ops.h"

#include <algorithm>
#include <cstring>

namespace tessarin::platform {

Uint32 map_colour(const SDL_Surface& surface, SDL_Color colour) {
    return SDL_MapRGBA(surface.format, colour.r, colour.g, colour.b, colour.a);
}

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.w, b.x + b.w);
    const int bottom = std::min(a.y + a.h, b.y + b.h);
    return SDL_Rect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

void draw_surface(SDL_Surface& source, SDL_Surface& target, int x, int y, const SDL_Rect& clip,
                  bool blend) {
    const SDL_Rect bounds = intersect(intersect(clip, SDL_Rect{0, 0, target.w, target.h}),
                                      SDL_Rect{x, y, source.w, source.h});
    if (bounds.w <= 0 || bounds.h <= 0) {
        return;
    }
    const bool plain_copy = !blend && source.format->format == target.format->format &&
                            !SDL_MUSTLOCK(&source) && !SDL_MUSTLOCK(&target);
    if (plain_copy) {
        const int bpp = target.format->BytesPerPixel;
        const auto row_bytes = static_cast<std::size_t>(bounds.w * bpp);
        for (int row = 0; row < bounds.h; ++row) {
            const auto* from = static_cast<const Uint8*>(source.pixels) +
                               (bounds.y - y + row) * source.pitch + (bounds.x - x) * bpp;
            auto* to = static_cast<Uint8*>(target.pixels) + (bounds.y + row) * target.pitch +
                       bounds.x * bpp;
            std::memcpy(to, from, row_bytes);
        }
        return;
    }
    SDL_BlendMode saved = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(&source, &saved);
    SDL_SetSurfaceBlendMode(&source, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_Rect saved_clip;
    SDL_GetClipRect(&target, &saved_clip);
    SDL_SetClipRect(&target, &bounds);
    SDL_Rect place{x, y, source.w, source.h};
    SDL_BlitSurface(&source, nullptr, &target, &place);
    SDL_SetClipRect(&target, &saved_clip);
    SDL_SetSurfaceBlendMode(&source, saved);
}

} // namespace tessarin::platform

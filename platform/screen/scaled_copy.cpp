#include "platform/screen/scaled_copy.h"

#include <algorithm>
#include <cstring>

namespace tessarin::platform {

namespace {

const Uint8* row_of(const SDL_Surface& surface, int y) {
    return static_cast<const Uint8*>(surface.pixels) +
           static_cast<std::ptrdiff_t>(y) * surface.pitch;
}

Uint8* row_of(SDL_Surface& surface, int y) {
    return static_cast<Uint8*>(surface.pixels) + static_cast<std::ptrdiff_t>(y) * surface.pitch;
}

// Marks the tiles of one band of rows (y .. y + h - 1) whose pixels differ. Whole rows are
// compared first: most rows of a frame are unchanged, and one call per row costs far less than
// one per tile.
void mark_band(const SDL_Surface& before, const SDL_Surface& after, int y, int h, int tile,
               std::vector<bool>& changed) {
    const int bpp = after.format->BytesPerPixel;
    const std::size_t row_bytes = static_cast<std::size_t>(after.w * bpp);
    const std::size_t tile_bytes = static_cast<std::size_t>(tile * bpp);
    const std::size_t tiles = changed.size();
    std::size_t marked = 0;
    for (int row = y; row < y + h && marked < tiles; ++row) {
        const Uint8* a = row_of(before, row);
        const Uint8* b = row_of(after, row);
        if (std::memcmp(a, b, row_bytes) == 0) {
            continue;
        }
        for (std::size_t t = 0; t < tiles; ++t) {
            if (changed[t]) {
                continue;
            }
            const std::size_t offset = t * tile_bytes;
            const std::size_t bytes = std::min(tile_bytes, row_bytes - offset);
            if (std::memcmp(a + offset, b + offset, bytes) != 0) {
                changed[t] = true;
                ++marked;
            }
        }
    }
}

} // namespace

std::vector<SDL_Rect> changed_rects(const SDL_Surface& before, const SDL_Surface& after, int tile) {
    if (before.w != after.w || before.h != after.h ||
        before.format->format != after.format->format || tile <= 0) {
        return {SDL_Rect{0, 0, after.w, after.h}};
    }
    std::vector<SDL_Rect> done;
    std::vector<SDL_Rect> open; // rectangles that reach down to the current tile row
    std::vector<bool> changed(static_cast<std::size_t>((after.w + tile - 1) / tile));
    for (int y = 0; y < after.h; y += tile) {
        const int h = std::min(tile, after.h - y);
        std::fill(changed.begin(), changed.end(), false);
        mark_band(before, after, y, h, tile, changed);
        std::vector<SDL_Rect> runs;
        for (int x = 0; x < after.w; x += tile) {
            const int w = std::min(tile, after.w - x);
            if (!changed[static_cast<std::size_t>(x / tile)]) {
                continue;
            }
            if (!runs.empty() && runs.back().x + runs.back().w == x) {
                runs.back().w += w;
            } else {
                runs.push_back({x, y, w, h});
            }
        }
        std::vector<SDL_Rect> still_open;
        for (SDL_Rect& run : runs) {
            const auto above = std::find_if(open.begin(), open.end(), [&](const SDL_Rect& r) {
                return r.x == run.x && r.w == run.w;
            });
            if (above != open.end()) {
                above->h += h;
                still_open.push_back(*above);
                above->w = 0; // taken over
            } else {
                still_open.push_back(run);
            }
        }
        for (const SDL_Rect& r : open) {
            if (r.w != 0) {
                done.push_back(r);
            }
        }
        open = std::move(still_open);
    }
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

void scale_copy(const SDL_Surface& source, const SDL_Rect& rect, SDL_Surface& target,
                const Placement& placement) {
    const int bpp = source.format->BytesPerPixel;
    if (bpp != target.format->BytesPerPixel || placement.scale < 1) {
        return;
    }
    SDL_Rect from{};
    const SDL_Rect whole_source{0, 0, source.w, source.h};
    if (!SDL_IntersectRect(&rect, &whole_source, &from)) {
        return;
    }
    const int n = placement.scale;
    const SDL_Rect scaled = to_window(from, placement);
    const SDL_Rect whole_target{0, 0, target.w, target.h};
    SDL_Rect to{};
    if (!SDL_IntersectRect(&scaled, &whole_target, &to)) {
        return;
    }
    const std::size_t row_bytes = static_cast<std::size_t>(to.w * bpp);
    for (int ty = to.y; ty < to.y + to.h; ++ty) {
        Uint8* out = row_of(target, ty) + to.x * bpp;
        const int sy = (ty - placement.origin.y) / n;
        if (ty > to.y && (ty - placement.origin.y) % n != 0) {
            // The same source row as the line above: copy that line.
            std::memcpy(out, row_of(target, ty - 1) + to.x * bpp, row_bytes);
            continue;
        }
        const Uint8* in = row_of(source, sy);
        if (n == 1) {
            std::memcpy(out, in + (to.x - placement.origin.x) * bpp, row_bytes);
            continue;
        }
        if (bpp == 4) {
            Uint32 pixel = 0;
            for (int tx = to.x; tx < to.x + to.w; ++tx) {
                const int sx = (tx - placement.origin.x) / n;
                std::memcpy(&pixel, in + sx * 4, 4);
                std::memcpy(out, &pixel, 4);
                out += 4;
            }
            continue;
        }
        for (int tx = to.x; tx < to.x + to.w; ++tx) {
            const int sx = (tx - placement.origin.x) / n;
            std::memcpy(out, in + sx * bpp, static_cast<std::size_t>(bpp));
            out += bpp;
        }
    }
}

} // namespace tessarin::platform

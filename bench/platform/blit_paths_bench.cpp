// Compares SDL's blit paths for the copies the game draws each frame, onto an XRGB8888 target:
// 64 opaque 60 x 60 tiles and one colour-keyed 800 x 600 picture with a 480 x 480 hole.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const noexcept { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

SurfacePtr make_surface(int w, int h, Uint32 format) {
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
}

SurfacePtr make_target(Uint32 format) {
    return make_surface(800, 600, format);
}

// A tile with some structure so that no blitter can shortcut a flat colour.
SurfacePtr make_tile(Uint32 format) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 60, 60, SDL_BITSPERPIXEL(format), format));
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            SDL_Rect px{x, y, 1, 1};
            SDL_FillRect(
                s.get(), &px,
                SDL_MapRGB(s->format, static_cast<Uint8>(x * 4), 255, static_cast<Uint8>(y * 4)));
        }
    }
    return s;
}

SurfacePtr make_keyed_background(Uint32 format, bool rle) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 800, 600, SDL_BITSPERPIXEL(format), format));
    SDL_FillRect(s.get(), nullptr, SDL_MapRGB(s->format, 148, 148, 148));
    SDL_Rect window{60, 60, 480, 480};
    const Uint32 key = SDL_MapRGB(s->format, 0, 255, 16);
    SDL_FillRect(s.get(), &window, key);
    SDL_SetColorKey(s.get(), SDL_TRUE, key);
    SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_NONE);
    SDL_SetSurfaceRLE(s.get(), rle ? 1 : 0);
    return s;
}

void draw_tiles(benchmark::State& state, Uint32 tile_format) {
    auto target = make_target(SDL_PIXELFORMAT_XRGB8888);
    auto tile = make_tile(tile_format);
    SDL_SetSurfaceBlendMode(tile.get(), SDL_BLENDMODE_NONE);
    for (auto _ : state) {
        for (int c = 1; c <= 8; ++c) {
            for (int r = 1; r <= 8; ++r) {
                SDL_Rect dst{c * 60, r * 60, 60, 60};
                SDL_BlitSurface(tile.get(), nullptr, target.get(), &dst);
            }
        }
        benchmark::DoNotOptimize(target->pixels);
    }
}

void BM_Tiles_XRGB8888(benchmark::State& s) {
    draw_tiles(s, SDL_PIXELFORMAT_XRGB8888);
}
void BM_Tiles_ARGB8888(benchmark::State& s) {
    draw_tiles(s, SDL_PIXELFORMAT_ARGB8888);
}
void BM_Tiles_RGB24(benchmark::State& s) {
    draw_tiles(s, SDL_PIXELFORMAT_RGB24);
}
void BM_Tiles_RGB555(benchmark::State& s) {
    draw_tiles(s, SDL_PIXELFORMAT_RGB555);
}

// Row by row memcpy of the same tiles, the lower bound for an opaque copy.
void BM_Tiles_RowMemcpy(benchmark::State& state) {
    auto target = make_target(SDL_PIXELFORMAT_XRGB8888);
    auto tile = make_tile(SDL_PIXELFORMAT_XRGB8888);
    for (auto _ : state) {
        for (int c = 1; c <= 8; ++c) {
            for (int r = 1; r <= 8; ++r) {
                for (int y = 0; y < 60; ++y) {
                    auto* dst = static_cast<std::uint8_t*>(target->pixels) +
                                (r * 60 + y) * target->pitch + c * 60 * 4;
                    const auto* src =
                        static_cast<const std::uint8_t*>(tile->pixels) + y * tile->pitch;
                    std::memcpy(dst, src, 60 * 4);
                }
            }
        }
        benchmark::DoNotOptimize(target->pixels);
    }
}

void draw_keyed(benchmark::State& state, Uint32 format, bool rle) {
    auto target = make_target(SDL_PIXELFORMAT_XRGB8888);
    auto background = make_keyed_background(format, rle);
    for (auto _ : state) {
        SDL_BlitSurface(background.get(), nullptr, target.get(), nullptr);
        benchmark::DoNotOptimize(target->pixels);
    }
}

void BM_Keyed_XRGB8888(benchmark::State& s) {
    draw_keyed(s, SDL_PIXELFORMAT_XRGB8888, false);
}
void BM_Keyed_XRGB8888_RLE(benchmark::State& s) {
    draw_keyed(s, SDL_PIXELFORMAT_XRGB8888, true);
}
void BM_Keyed_RGB24(benchmark::State& s) {
    draw_keyed(s, SDL_PIXELFORMAT_RGB24, false);
}
void BM_Keyed_ARGB8888_RLE(benchmark::State& s) {
    draw_keyed(s, SDL_PIXELFORMAT_ARGB8888, true);
}

// Clearing, then writing half the rows as drawing does: SDL_FillRect's streaming stores leave
// the surface out of the cache for the writes that follow; memset does not.
void clear_then_draw(benchmark::State& state, bool fill_rect) {
    auto target = make_target(SDL_PIXELFORMAT_XRGB8888);
    auto source = make_target(SDL_PIXELFORMAT_XRGB8888);
    for (auto _ : state) {
        if (fill_rect) {
            SDL_FillRect(target.get(), nullptr, 0);
        } else {
            std::memset(target->pixels, 0, static_cast<std::size_t>(target->pitch) * 600);
        }
        for (int y = 0; y < 600; y += 2) {
            std::memcpy(static_cast<std::uint8_t*>(target->pixels) + y * target->pitch,
                        static_cast<const std::uint8_t*>(source->pixels) + y * source->pitch,
                        800 * 4);
        }
        benchmark::DoNotOptimize(target->pixels);
    }
}

void BM_ClearThenDraw_FillRect(benchmark::State& s) {
    clear_then_draw(s, true);
}
void BM_ClearThenDraw_Memset(benchmark::State& s) {
    clear_then_draw(s, false);
}

} // namespace

BENCHMARK(BM_Tiles_XRGB8888);
BENCHMARK(BM_Tiles_ARGB8888);
BENCHMARK(BM_Tiles_RGB24);
BENCHMARK(BM_Tiles_RGB555);
BENCHMARK(BM_Tiles_RowMemcpy);
BENCHMARK(BM_Keyed_XRGB8888);
BENCHMARK(BM_Keyed_XRGB8888_RLE);
BENCHMARK(BM_Keyed_RGB24);
BENCHMARK(BM_Keyed_ARGB8888_RLE);
BENCHMARK(BM_ClearThenDraw_FillRect);
BENCHMARK(BM_ClearThenDraw_Memset);

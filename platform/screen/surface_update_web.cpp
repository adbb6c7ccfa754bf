#include "platform/screen/surface_update.h"

#include <emscripten.h>

// The browser: SDL keeps the canvas's image in Module.SDL2 and copies the whole window surface
// into it at every update. Here only the rectangles are copied into that same image and put on
// the canvas, so SDL's own whole updates and these stay one picture.

namespace tessarin::platform {

namespace {

// clang-format off
EM_JS(void, put_rects, (const void* pixels, int pitch, int width, int height, const int* rects,
                        int count), {
    const canvas = Module["canvas"];
    if (!Module["SDL2"]) {
        Module["SDL2"] = {};
    }
    const sdl = Module["SDL2"];
    if (sdl.ctxCanvas !== canvas) {
        sdl.ctx = Module["createContext"](canvas, false, true);
        sdl.ctxCanvas = canvas;
    }
    if (sdl.w !== width || sdl.h !== height || sdl.imageCtx !== sdl.ctx) {
        sdl.image = sdl.ctx.createImageData(width, height);
        sdl.w = width;
        sdl.h = height;
        sdl.imageCtx = sdl.ctx;
    }
    const data = sdl.image.data;
    for (let i = 0; i < count; ++i) {
        const x = HEAP32[(rects >> 2) + 4 * i];
        const y = HEAP32[(rects >> 2) + 4 * i + 1];
        const w = HEAP32[(rects >> 2) + 4 * i + 2];
        const h = HEAP32[(rects >> 2) + 4 * i + 3];
        for (let row = y; row < y + h; ++row) {
            const from = pixels + row * pitch + x * 4;
            const to = (row * width + x) * 4;
            // The surface holds R, G, B and an unused byte per pixel: the canvas wants it opaque.
            data.set(HEAPU8.subarray(from, from + w * 4), to);
            for (let a = to + 3; a < to + w * 4; a += 4) {
                data[a] = 255;
            }
        }
        sdl.ctx.putImageData(sdl.image, 0, 0, x, y, w, h);
    }
});
// clang-format on

} // namespace

int update_window_surface_rects(SDL_Window* window, const SDL_Rect* rects, int count) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->format->format != SDL_PIXELFORMAT_BGR888) {
        return SDL_UpdateWindowSurfaceRects(window, rects, count);
    }
    static_assert(sizeof(SDL_Rect) == 4 * sizeof(int));
    put_rects(surface->pixels, surface->pitch, surface->w, surface->h,
              reinterpret_cast<const int*>(rects), count);
    return 0;
}

} // namespace tessarin::platform

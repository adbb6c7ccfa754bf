// A bare SDL loop in the page, for the browser's figures beside the game's: at every display
// refresh (requestAnimationFrame) it fills the whole 800 x 600 window surface and presents it,
// nothing else.

#include <SDL.h>
#include <emscripten.h>

namespace {

SDL_Window* window = nullptr;
Uint8 shade = 0;

void frame() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
        return;
    }
    ++shade;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, shade, 64, 128));
    SDL_UpdateWindowSurface(window);
}

} // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    window = SDL_CreateWindow("bare loop", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 800,
                              600, 0);
    if (window == nullptr) {
        return 1;
    }
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}

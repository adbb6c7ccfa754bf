#include "platform/system/game_pictures.h"

#include <SDL.h>
#include <emscripten.h>

// The page fetches the set's package (index.html, Module.tessarinFetchPictures); its files
// appear in the program's file system all at once, and then the page says so.

namespace tessarin::platform {

namespace {

// clang-format off
EM_JS(void, fetch_pictures, (), {
    if (typeof Module["tessarinFetchPictures"] === "function") {
        Module["tessarinFetchPictures"]();
    }
});
// clang-format on

} // namespace

bool game_pictures_come_apart() {
    return true;
}

void ask_for_game_pictures() {
    fetch_pictures();
}

// The package's files are there: an event of its own, which reaches the application's handler
// and wakes the loop even while no window shows (it does not tick then).
extern "C" EMSCRIPTEN_KEEPALIVE void tessarin_pictures_arrived() {
    static const Uint32 type = SDL_RegisterEvents(1);
    if (type != static_cast<Uint32>(-1)) {
        SDL_Event event{};
        event.type = type;
        SDL_PushEvent(&event);
    }
}

} // namespace tessarin::platform

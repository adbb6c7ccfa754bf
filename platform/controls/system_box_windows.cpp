#include "platform/controls/system_box.h"
#include "platform/loop/sdl_init.h"

#include <cstdio>

namespace tessarin::platform {

bool system_box_first() {
    return true;
}

bool show_system_box(const std::string& title, const std::string& text, SDL_Window* parent) {
    // A driver that shows nothing was asked for by name (tests): Windows' own box would show
    // all the same and wait for a click nobody gives.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && video_is_headless()) {
        return false;
    }
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), parent) == 0;
}

void show_fatal_error(const std::string& program, const std::string& text) {
    std::fflush(stderr);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, program.c_str(), text.c_str(), nullptr);
}

} // namespace tessarin::platform

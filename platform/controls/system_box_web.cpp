#include "platform/controls/system_box.h"
#include "platform/loop/sdl_init.h"

namespace tessarin::platform {

// The browser's box (SDL's is the page's alert) stops the whole page: ours comes first.
bool system_box_first() {
    return false;
}

bool show_system_box(const std::string& title, const std::string& text, SDL_Window* parent) {
    // Under a driver that shows nothing (tests under node) there is no page to show it in.
    if (video_is_headless()) {
        return false;
    }
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), parent) == 0;
}

void show_fatal_error(const std::string&, const std::string&) {}

} // namespace tessarin::platform

#include "platform/controls/system_box.h"

namespace tessarin::platform {

// SDL's X11 box needs core fonts of the X server, which many displays lack: ours comes first.
bool system_box_first() {
    return false;
}

bool show_system_box(const std::string& title, const std::string& text, SDL_Window* parent) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), parent) == 0;
}

void show_fatal_error(const std::string&, const std::string&) {}

} // namespace tessarin::platform

#include "platform/ui/message_box.h"

#include "platform/ui/utf8.h"

#include <cstdio>

namespace tessarin::platform {

void show_error_box(const std::string& title, const std::string& text, SDL_Window* parent) {
    const std::string clean_title = utf8::sanitize(title);
    const std::string clean_text = utf8::sanitize(text);
    // As with a system message box, the window that had the keyboard focus gets it back
    // when the box closes (without a window manager X would leave it nowhere).
    SDL_Window* focused = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetKeyboardFocus() : nullptr;
    if (parent == nullptr) {
        parent = focused;
    }
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, clean_title.c_str(), clean_text.c_str(),
                                 parent) != 0) {
        std::fprintf(stderr, "%s: %s\n", clean_title.c_str(), clean_text.c_str());
        return;
    }
    if (focused != nullptr && (SDL_GetWindowFlags(focused) & SDL_WINDOW_SHOWN) != 0) {
        SDL_SetWindowInputFocus(focused);
    }
}

void report_fatal_error(const std::string& program, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), text.c_str());
#ifdef _WIN32
    std::fflush(stderr);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, program.c_str(), utf8::sanitize(text).c_str(),
                             nullptr);
#endif
}

} // namespace tessarin::platform

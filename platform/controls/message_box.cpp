#include "platform/controls/message_box.h"

#include "platform/controls/error_box.h"
#include "platform/controls/system_box.h"
#include "platform/loop/sdl_init.h"
#include "platform/text/utf8.h"

#include <cstdio>
#include <exception>

namespace tessarin::platform {

namespace {

bool show_own_box(const std::string& title, const std::string& text, SDL_Window* parent) {
    if (video_is_headless()) {
        return false; // nobody would see it, and nothing could close it
    }
    try {
        ErrorBox box(title, text, parent);
        SdlEventSource events;
        box.run(events);
        return true;
    } catch (const std::exception&) {
        return false; // no font, no window: the system's box may still work
    }
}

} // namespace

bool try_show_error_box(const std::string& title, const std::string& text, SDL_Window* parent) {
    const std::string clean_title = utf8::sanitize(title);
    const std::string clean_text = utf8::sanitize(text);
    // As with a system message box, the window that had the keyboard focus gets it back
    // when the box closes (without a window manager X would leave it nowhere).
    SDL_Window* focused = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetKeyboardFocus() : nullptr;
    if (parent == nullptr) {
        parent = focused;
    }
    bool shown = false;
    if (system_box_first()) {
        shown = show_system_box(clean_title, clean_text, parent) ||
                show_own_box(clean_title, clean_text, parent);
    } else {
        shown = show_own_box(clean_title, clean_text, parent) ||
                show_system_box(clean_title, clean_text, parent);
    }
    if (shown && focused != nullptr && (SDL_GetWindowFlags(focused) & SDL_WINDOW_SHOWN) != 0) {
        SDL_SetWindowInputFocus(focused);
    }
    return shown;
}

void show_error_box(const std::string& title, const std::string& text, SDL_Window* parent) {
    if (!try_show_error_box(title, text, parent)) {
        std::fprintf(stderr, "%s: %s\n", utf8::sanitize(title).c_str(),
                     utf8::sanitize(text).c_str());
    }
}

void report_fatal_error(const std::string& program, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), text.c_str());
    show_fatal_error(program, utf8::sanitize(text));
}

} // namespace tessarin::platform

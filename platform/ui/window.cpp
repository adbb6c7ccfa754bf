#include "platform/ui/window.h"

#include "platform/ui/sdl_init.h"
#include "platform/ui/utf8.h"

namespace tessarin::platform {

Window::Window(const std::string& title, int width, int height, SDL_Surface* icon,
               WindowFrame frame)
    : width_(width), height_(height) {
    const std::string clean_title = utf8::sanitize(title);
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (frame == WindowFrame::none) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    window_.reset(SDL_CreateWindow(clean_title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, width, height, flags));
    if (!window_) {
        throw SdlError("Cannot create the window \"" + clean_title + "\"");
    }
    id_ = SDL_GetWindowID(window_.get());
    if (icon != nullptr) {
        SDL_SetWindowIcon(window_.get(), icon);
    }
}

void Window::show() {
    SDL_ShowWindow(window_.get());
    shown_once_ = true;
}

void Window::hide() {
    SDL_HideWindow(window_.get());
}

bool Window::visible() const {
    return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_SHOWN) != 0;
}

bool Window::has_keyboard_focus() const {
    return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void Window::take_focus() {
    SDL_RaiseWindow(window_.get());
    SDL_SetWindowInputFocus(window_.get());
}

SDL_Point Window::position() const {
    SDL_Point point{0, 0};
    SDL_GetWindowPosition(window_.get(), &point.x, &point.y);
    return point;
}

} // namespace tessarin::platform

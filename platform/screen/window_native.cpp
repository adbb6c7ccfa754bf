#include "platform/screen/window.h"

// A window of the desktop (Linux, Windows): one SDL window each.

#include "platform/loop/sdl_init.h"
#include "platform/text/utf8.h"

#include <algorithm>
#include <cmath>

namespace tessarin::platform {

Window::Window(const std::string& title, int width, int height, SDL_Surface* icon,
               WindowFrame frame)
    : width_(width), height_(height) {
    // A click that brings a window to the front also counts in it, as desktop toolkits have
    // it. SDL drops a click that comes within 10 ms of the window getting the focus (as
    // measured when the program gets to the events): a click right after a window appears
    // would be lost whenever the program is slow to read its events.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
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

Window::~Window() = default;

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

void Window::set_scale(int scale) {
    scale_ = std::clamp(scale, min_scale, max_scale);
    if (!fullscreen_) {
        resize_windowed();
        const auto display =
            static_cast<unsigned>(std::max(0, SDL_GetWindowDisplayIndex(window_.get())));
        const auto centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
        SDL_SetWindowPosition(window_.get(), centred, centred);
    }
}

void Window::resize_windowed() {
    SDL_SetWindowSize(window_.get(), width_ * scale_, height_ * scale_);
}

int Window::fitting_scale() const {
    SDL_Rect usable{};
    const int display = SDL_GetWindowDisplayIndex(window_.get());
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) {
        return min_scale;
    }
    return platform::fitting_scale(usable, width_, height_);
}

int Window::touch_reach() const {
    // Half a fingertip, 4.5 mm, at the display's density (96 dots an inch where it says none).
    float dpi = 0;
    const int display = SDL_GetWindowDisplayIndex(window_.get());
    if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || dpi <= 0) {
        dpi = 96;
    }
    const int scale = placement().scale;
    return static_cast<int>(std::ceil(dpi * 4.5 / 25.4 / std::max(1, scale)));
}

void Window::set_fullscreen(bool on) {
    if (on == fullscreen_) {
        return;
    }
    if (on) {
        const int display = SDL_GetWindowDisplayIndex(window_.get());
        SDL_Rect bounds{};
        if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
            return; // no display to cover: stay as we are
        }
        windowed_position_ = position();
        fullscreen_ = true;
        SDL_SetWindowPosition(window_.get(), bounds.x, bounds.y);
        SDL_SetWindowSize(window_.get(), bounds.w, bounds.h);
        if (visible()) {
            SDL_RaiseWindow(window_.get()); // above the desktop's panels
        }
    } else {
        fullscreen_ = false;
        resize_windowed();
        SDL_SetWindowPosition(window_.get(), windowed_position_.x, windowed_position_.y);
    }
}

Placement Window::placement() const {
    if (!fullscreen_) {
        return {scale_, {0, 0}};
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_.get(), &w, &h);
    return centred_placement(w, h, width_, height_);
}

SDL_Window* Window::handle() const {
    return window_.get();
}

} // namespace tessarin::platform

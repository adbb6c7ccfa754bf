#pragma once

// A top-level window with a fixed client size, centred on the desktop, created hidden:
// borderless, or framed by the desktop (title bar and close button) for dialogs.

#include "platform/ui/sdl_handles.h"

#include <SDL.h>
#include <string>

namespace tessarin::platform {

enum class WindowFrame { none, desktop };

class Window {
public:
    // Throws SdlError when the window cannot be created. The icon is copied by SDL; it may
    // be null (no icon).
    Window(const std::string& title, int width, int height, SDL_Surface* icon = nullptr,
           WindowFrame frame = WindowFrame::none);

    SDL_Window* handle() const { return window_.get(); }
    // For Application::set_window_handler.
    Uint32 id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void show();
    void hide();
    bool visible() const;
    // True from the first show() on, also after hiding again.
    bool shown_once() const { return shown_once_; }
    bool has_keyboard_focus() const;
    // Moves the keyboard focus to this window (raise and set input focus).
    void take_focus();

    // The client area's top-left corner in screen coordinates.
    SDL_Point position() const;

private:
    WindowHandle window_;
    Uint32 id_ = 0;
    int width_;
    int height_;
    bool shown_once_ = false;
};

} // namespace tessarin::platform

#pragma once

// A top-level window for a picture of fixed size, centred on the desktop, created hidden:
// borderless, or framed by the desktop (title bar and close button) for dialogs. The picture
// shows at a whole scale (its window that many times as large), or full screen: the window
// covers its display and the picture lies centred in it at the largest scale that fits.
//
// In the browser (window_web.cpp) the page has one canvas: every Window is a picture on it.
// The window shown last owns the canvas and gets its events; a dialog shown over another window
// lies centred over it. The scale there follows the page: the picture fills the page's area,
// at a whole scale counted in device pixels, shrunk smoothly by the browser where no whole
// scale fills it well (filling_scale); full screen is the browser's.

#include "platform/loop/sdl_handles.h"
#include "platform/screen/scaling.h"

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
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The SDL window (in the browser: the canvas's, shared by all windows).
    SDL_Window* handle() const;
    // For Application::set_window_handler.
    Uint32 id() const { return id_; }
    // The picture's size; the window is larger when scaled or full screen.
    int width() const { return width_; }
    int height() const { return height_; }

    // The scale outside full screen (1 at first). Setting it resizes the window and centres
    // it on its display again; during full screen it takes effect on leaving.
    int scale() const { return scale_; }
    void set_scale(int scale);
    // The largest scale at which the window fits into its display's usable area with a
    // margin (SDL_GetDisplayUsableBounds); 1 when that cannot be read.
    int fitting_scale() const;

    // Full screen: the window covers its display. Leaving gives the window back its place and
    // its scale. Works with and without a window manager (the borderless window is moved and
    // sized; SDL's own full-screen switch needs a window manager under X11).
    bool fullscreen() const { return fullscreen_; }
    void set_fullscreen(bool on);
    void toggle_fullscreen() { set_fullscreen(!fullscreen_); }

    // How far beside a target (in picture pixels) a tap of a finger may land and still hit
    // it: half a finger's width at the size the picture shows now. A drawn mark a few pixels
    // wide is smaller than any fingertip.
    int touch_reach() const;

    // Where the picture lies in the window now.
    Placement placement() const;
    // The picture pixel under a window position.
    SDL_Point to_picture(SDL_Point window_position) const;
    // The event with its mouse position (button, motion) in picture pixels; other
    // events unchanged.
    SDL_Event to_picture(const SDL_Event& event) const;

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
    void resize_windowed();

    int width_;
    int height_;
    int scale_ = 1;
    bool fullscreen_ = false;
    SDL_Point windowed_position_{0, 0};
    bool shown_once_ = false;
};

} // namespace tessarin::platform

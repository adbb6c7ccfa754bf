#pragma once

// Our own error box: a small window framed by the desktop, with the application's title as
// caption, an error sign, the message wrapped to the box's width and an OK button, drawn with
// our own fonts. It needs no fonts of the X server, unlike SDL's X11 message box.
//
// Modal like a system box: run() waits in a loop of its own until the box is dismissed, so
// the application's loop (and its tick) stands still; input for other windows is swallowed,
// everything else is queued again once the box has gone. In a page, which may not wait, the
// browser's loop carries the box the same way (show, handle, close; platform/loop/modal.h).

#include "platform/loop/event_source.h"
#include "platform/loop/sdl_handles.h"
#include "platform/screen/presenter.h"
#include "platform/screen/window.h"
#include "platform/text/font.h"
#include "platform/text/text_wrap.h"

#include <SDL.h>
#include <memory>
#include <string>
#include <vector>

namespace tessarin::platform {

class ErrorBox {
public:
    // What the box's loop does with an event taken from the queue.
    enum class Fate {
        handled, // the box's own event
        dropped, // input meant for another window, swallowed while the box shows
        kept,    // the application's or another window's state, queued again afterwards
    };

    // Lays the box out and creates its window, hidden, centred on `parent` when that shows,
    // otherwise on the screen. Text may hold any bytes. Throws FontError when no font can be
    // found, SdlError when the window cannot be made.
    ErrorBox(const std::string& title, const std::string& text, SDL_Window* parent = nullptr);

    // Shows the box with the keyboard focus and draws it.
    void show();
    // One event from the queue. Return, keypad Enter, Space and Escape (pressed, not
    // repeated), a click on OK (pressed and released on it) and the window's close button
    // dismiss the box; so does SDL_QUIT, which is kept for the application.
    Fate handle(const SDL_Event& event);
    bool dismissed() const { return dismissed_; }

    // Shows the box and handles the events from `events` until it is dismissed, then closes it.
    void run(EventSource& events);
    // Hides the dismissed box and puts the kept events back onto SDL's queue, in order and in
    // front of any still queued.
    void close(std::vector<SDL_Event>& kept);

    Uint32 id() const { return window_.id(); }
    SDL_Window* handle() const { return window_.handle(); }
    SDL_Point size() const { return {layout_.width, layout_.height}; }
    const SDL_Rect& ok_button() const { return layout_.ok; }
    const std::vector<std::string>& lines() const { return layout_.lines; }
    // The box as last drawn, the size of its window.
    const SDL_Surface& face() const { return *face_; }

    struct Layout {
        std::vector<std::string> lines;
        int width = 0;
        int height = 0;
        SDL_Point sign{};  // top-left of the error sign
        SDL_Point text{};  // top-left of the first line
        SDL_Rect ok{};     // the OK button
        SDL_Point place{}; // the window's position on the screen
    };

private:
    void draw();
    void set_pressed(bool pressed, bool on_ok);
    // Whether a mouse position (the box's pixels) is on OK; a finger's (SDL_TOUCH_MOUSEID)
    // within its touch reach around it.
    bool on_ok(int x, int y, Uint32 mouse) const;

    std::unique_ptr<Font> font_;
    Layout layout_;
    Window window_;
    Presenter presenter_;
    SurfaceHandle face_;
    bool pressed_ = false; // the mouse button went down on OK and is still held
    bool on_ok_ = false;   // the pointer is over OK
    bool dismissed_ = false;
};

} // namespace tessarin::platform

#pragma once

// The error box: a modal box with an error sign, the message and one OK button.

#include <SDL.h>
#include <string>

namespace tessarin::platform {

// Shows the box and returns true when the user has closed it (in a page, which may not wait,
// once it shows: the browser's loop carries it until it is closed, the program standing still
// meanwhile; before that loop runs the page's own box is the one shown); false, having shown
// nothing, where no box can be shown (no display, headless video drivers, neither a font of ours
// nor the X server's fonts for SDL's box). Texts may hold any bytes; ill-formed UTF-8 is shown as
// U+FFFD. Without a parent the box belongs to the window with the keyboard focus, which gets
// the focus back afterwards.
//
// Our own box (ErrorBox) is the one shown; the system's is the fallback where ours cannot be
// made. On Windows the system's box comes first: there it is native and always works.
bool try_show_error_box(const std::string& title, const std::string& text,
                        SDL_Window* parent = nullptr);

// As try_show_error_box; where no box can be shown the text goes to standard error instead,
// as "title: text".
void show_error_box(const std::string& title, const std::string& text,
                    SDL_Window* parent = nullptr);

// An error that ends the program before its windows work: one line "<program>: <text>" on
// standard error. On Windows, where a window program has no console, the error box shows the
// text too.
void report_fatal_error(const std::string& program, const std::string& text);

} // namespace tessarin::platform

#pragma once

// The error box: a modal message box with an error icon and one OK button.

#include <SDL.h>
#include <string>

namespace tessarin::platform {

// Shows the box and returns when the user has closed it. Where no box can be shown
// (no display, headless video drivers) the text goes to standard error instead.
// Texts may hold any bytes; ill-formed UTF-8 is shown as U+FFFD. Without a parent the box
// belongs to the window with the keyboard focus, which gets the focus back afterwards.
void show_error_box(const std::string& title, const std::string& text,
                    SDL_Window* parent = nullptr);

// An error that ends the program before its windows work: one line "<program>: <text>" on
// standard error. On Windows, where a window program has no console, the error box shows the
// text too.
void report_fatal_error(const std::string& program, const std::string& text);

} // namespace tessarin::platform

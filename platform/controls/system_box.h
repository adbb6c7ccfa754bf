#pragma once

// The system's own error box (SDL's message box) and its place beside ours (ErrorBox). One
// file per system: system_box_linux.cpp, system_box_windows.cpp, system_box_web.cpp.

#include <SDL.h>
#include <string>

namespace tessarin::platform {

// True where the system's box comes before ours (Windows: native, and it always works).
bool system_box_first();

// Shows the system's box with the (clean UTF-8) texts and returns true once it is closed;
// false where it cannot be shown.
bool show_system_box(const std::string& title, const std::string& text, SDL_Window* parent);

// A fatal error's (clean UTF-8) text, after its line on standard error: shown in the system's
// box where a window program has no console (Windows); nothing where the line reaches the user.
void show_fatal_error(const std::string& program, const std::string& text);

} // namespace tessarin::platform

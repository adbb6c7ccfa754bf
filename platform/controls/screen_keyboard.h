#pragma once

// The on-screen keyboard of a touch device: shown while a text field has the keyboard focus.
// One file per kind of system: screen_keyboard_native.cpp (Linux and Windows, where the
// keyboard is a real one and nothing is shown) and screen_keyboard_web.cpp (the page focuses a
// text input of its own, which brings up the device's keyboard).

namespace tessarin::platform {

// True when a text field has just taken the keyboard focus, false when it has let it go.
void show_screen_keyboard(bool on);

} // namespace tessarin::platform

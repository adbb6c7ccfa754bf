// The program's error box as the fault tests see it on the screen.
#pragma once

#include "tests/e2e/program.h"

#include <optional>

namespace tessarin::e2e {

// The start menu or the game screen, by size.
bool is_program_window(const WindowGeometry& w);

// The error box once it has drawn itself: a mapped window that is neither the start menu nor
// the game screen and shows the box's light face.
std::optional<WindowGeometry> wait_for_error_box(const XServer& x);

// What the box shows, read off a screenshot: its face colour and its dark ink (text, ring).
struct BoxLook {
    int face = 0;
    int ink = 0;
    int area = 0;
};
BoxLook look_of(const Image& img, const WindowGeometry& box);

// Presses Return as a player would, through the server's keyboard to the window with the
// input focus (events that xdotool sends to a window with --window do not always reach SDL),
// and waits until the box has gone.
bool dismiss_with_return(const XServer& x, const WindowGeometry& box);

} // namespace tessarin::e2e

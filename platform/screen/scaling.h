#pragma once

// Whole-number scaling of a fixed-size picture onto the screen: which scale fits, where the
// scaled picture lies in its window, and how a window position maps back to a picture pixel.

#include <SDL.h>

namespace tessarin::platform {

// Scales a window may be asked for: each picture pixel becomes scale x scale screen pixels.
inline constexpr int min_scale = 1;
inline constexpr int max_scale = 8;

// Free space a windowed picture leaves in the display's usable area, over both sides together.
inline constexpr int window_margin = 64;

// Where a picture lies in its window: its top-left corner and the scale.
struct Placement {
    int scale = 1;
    SDL_Point origin{0, 0};
    friend bool operator==(const Placement& a, const Placement& b) {
        return a.scale == b.scale && a.origin.x == b.origin.x && a.origin.y == b.origin.y;
    }
};

// The largest scale at which a width x height picture, plus `margin` each way, fits into
// `area`; at least min_scale, at most max_scale.
int fitting_scale(const SDL_Rect& area, int width, int height, int margin = window_margin);

// The scale a width x height picture is drawn at to fill `area` (a page's room for it, in
// device pixels) in both directions: the largest whole scale at which it fits, when that
// fills at least four fifths of the area's limiting side; otherwise the next whole scale up
// (at least min_scale), which the page then shrinks smoothly to the fitted size (so a picture
// grows by whole pixels only, and no nearest-neighbour resampling at a fractional factor makes
// uneven rows). Never above max_scale, where a picture stays at that scale, unshrunk. Given the
// whole screen's size too (`screen`, in the same pixels; zero for unknown), a fitting scale that
// fills four fifths of the area but not of the screen's limiting side (an area beside room
// taken by other controls) gives way to the next one up as well, so that the picture takes
// the whole area.
int filling_scale(const SDL_Rect& area, int width, int height, SDL_Point screen = {0, 0});

// A width x height picture on a screen of screen_w x screen_h: the largest scale that fits
// (at least 1), centred.
Placement centred_placement(int screen_w, int screen_h, int width, int height);

// The picture pixel under a window position (floor division, so positions left of or above
// the picture map to negative pixels).
SDL_Point to_picture(SDL_Point window_position, const Placement& placement);

// A picture rectangle in window coordinates.
SDL_Rect to_window(const SDL_Rect& picture_rect, const Placement& placement);

} // namespace tessarin::platform

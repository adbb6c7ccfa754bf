#include "platform/screen/scaling.h"

#include <algorithm>

namespace tessarin::platform {

namespace {

int floor_div(int a, int b) {
    const int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

int fitting_scale(const SDL_Rect& area, int width, int height, int margin) {
    if (width <= 0 || height <= 0) {
        return min_scale;
    }
    const int by_width = (area.w - margin) / width;
    const int by_height = (area.h - margin) / height;
    return std::clamp(std::min(by_width, by_height), min_scale, max_scale);
}

int filling_scale(const SDL_Rect& area, int width, int height, SDL_Point screen) {
    if (width <= 0 || height <= 0 || area.w <= 0 || area.h <= 0) {
        return min_scale;
    }
    // Compared in whole numbers: scale s fills the limiting side when s * width <= area.w and
    // s * height <= area.h; it fills four fifths when 5 * s * side >= 4 * room there.
    const auto fits = [&](int s) {
        return static_cast<long long>(s) * width <= area.w &&
               static_cast<long long>(s) * height <= area.h;
    };
    const auto fills_room = [&](int s, long long room_w, long long room_h) {
        // The limiting side: the one where the picture runs out of room first.
        const bool by_width = room_w * height <= room_h * width;
        const long long room = by_width ? room_w : room_h;
        const long long side = by_width ? width : height;
        return 5 * s * side >= 4 * room;
    };
    const auto fills = [&](int s) {
        return fills_room(s, area.w, area.h) &&
               (screen.x <= 0 || screen.y <= 0 || fills_room(s, screen.x, screen.y));
    };
    int whole = 0;
    while (whole < max_scale && fits(whole + 1)) {
        ++whole;
    }
    if (whole == max_scale || (whole >= min_scale && fills(whole))) {
        return whole;
    }
    return std::max(min_scale, whole + 1);
}

Placement centred_placement(int screen_w, int screen_h, int width, int height) {
    Placement placement;
    if (width > 0 && height > 0) {
        placement.scale = std::max(1, std::min(screen_w / width, screen_h / height));
    }
    placement.origin = {(screen_w - placement.scale * width) / 2,
                        (screen_h - placement.scale * height) / 2};
    return placement;
}

SDL_Point to_picture(SDL_Point window_position, const Placement& placement) {
    return {floor_div(window_position.x - placement.origin.x, placement.scale),
            floor_div(window_position.y - placement.origin.y, placement.scale)};
}

SDL_Rect to_window(const SDL_Rect& picture_rect, const Placement& placement) {
    return {placement.origin.x + picture_rect.x * placement.scale,
            placement.origin.y + picture_rect.y * placement.scale, picture_rect.w * placement.scale,
            picture_rect.h * placement.scale};
}

} // namespace tessarin::platform

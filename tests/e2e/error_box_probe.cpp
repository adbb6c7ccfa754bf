#include "tests/e2e/error_box_probe.h"

namespace tessarin::e2e {

namespace {

constexpr Rgb kBoxFace{240, 240, 240};

} // namespace

bool is_program_window(const WindowGeometry& w) {
    return (w.width == kMenuW && w.height == kMenuH) || (w.width == kGameW && w.height == kGameH);
}

std::optional<WindowGeometry> wait_for_error_box(const XServer& x) {
    std::optional<WindowGeometry> box;
    wait_until([&] {
        for (const auto& w : x.mapped_windows()) {
            if (!is_program_window(w) && x.pixel(w.x + 2, w.y + 2) == kBoxFace) {
                box = w;
                return true;
            }
        }
        return false;
    });
    return box;
}

BoxLook look_of(const Image& img, const WindowGeometry& box) {
    BoxLook look;
    look.area = box.width * box.height;
    look.face = img.count(box.x, box.y, box.width, box.height, kBoxFace);
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            const Rgb c = img.at(x, y);
            look.ink += c.r < 100 && c.g < 100 && c.b < 100 ? 1 : 0;
        }
    }
    return look;
}

bool dismiss_with_return(const XServer& x, const WindowGeometry& box) {
    x.xdotool({"key", "Return"});
    return wait_until([&] {
        for (const auto& w : x.mapped_windows()) {
            if (w.id == box.id) {
                return false;
            }
        }
        return true;
    });
}

} // namespace tessarin::e2e

#include "assets/generator/pictures.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessarin::assets {
namespace {

constexpr int cell = 60;
constexpr int ring = 4;
constexpr int frames = 4;
constexpr int yellow_blue = 3; // 5-bit blue of yellow (255, 255, 24)
constexpr int white_blue = 31;
constexpr Rgba lime{0, 255, 0, 255};
constexpr Rgba empty_key{0, 255, 16, 255};

// Blue level of the gradient ring in row y: rising evenly from yellow at row 0 to white at
// row 59, rounded with a four-row ordered dither so neighbouring levels alternate.
int gradient_blue(int y) {
    constexpr std::array<int, 4> order{0, 2, 1, 3};
    const double ideal = yellow_blue + (white_blue - yellow_blue) * y / double(cell - 1);
    const double threshold = (order[static_cast<std::size_t>(y % 4)] + 0.5) / 4.0;
    return std::clamp(static_cast<int>(std::floor(ideal + threshold)), yellow_blue, white_blue);
}

int ring_blue(int frame, int y) {
    switch (frame) {
    case 0:
        return gradient_blue(y);
    case 1:
        return yellow_blue;
    case 2:
        return gradient_blue(cell - 1 - y);
    default:
        return white_blue;
    }
}

} // namespace

Image draw_pointer() {
    Image image(cell * frames, cell, lime);
    for (int frame = 0; frame < frames; ++frame) {
        for (int y = 0; y < cell; ++y) {
            for (int x = 0; x < cell; ++x) {
                const bool on_ring = x < ring || y < ring || x >= cell - ring || y >= cell - ring;
                if (on_ring) {
                    image.at(frame * cell + x, y) = from_levels(31, 31, ring_blue(frame, y));
                }
            }
        }
    }
    return image;
}

Image draw_empty_cell() {
    return Image(cell, cell, empty_key);
}

} // namespace tessarin::assets

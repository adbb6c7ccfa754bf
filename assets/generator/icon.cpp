#include "assets/generator/pictures.h"

#include <array>
#include <stdexcept>
#include <string_view>

namespace tessarin::assets {
namespace {

// The 16 x 16 picture: S silver, L lime, G green, W white (all from the 16-colour palette).
constexpr std::array<std::string_view, 16> rows{
    "SSSSSSSSSSSSSSSL", "LLLLLLLLLLLLLLLG", "LLLLLLLLLLLLLLLG", "LLLLLLLLLLLLLLLG",
    "LLLLLWLLLLWLLLLG", "LLLLWWLLLWWLLLLG", "LLLWWWLLWLWLLLLG", "LLLLLWLLLLWLLLLG",
    "LLLLLWLLLLWLLLLG", "LLLLLWLLLLWLLLLG", "LLLLLWLLLLWLLLLG", "LLLLLLLLLLLLLLLG",
    "LLLLLLLLLLLLLLLG", "LLLLLLLLLLLLLLLG", "LLLLLLLLLLLLLLLG", "GGGGGGGGGGGGGGGG",
};

Rgba palette(char code) {
    switch (code) {
    case 'S':
        return {192, 192, 192, 255};
    case 'L':
        return {0, 255, 0, 255};
    case 'G':
        return {0, 128, 0, 255};
    case 'W':
        return {255, 255, 255, 255};
    default:
        throw std::logic_error("unknown icon colour code");
    }
}

} // namespace

Image draw_icon(int size) {
    // The 16 x 16 picture as it is (16), inset on a transparent ground (32), or each of its
    // pixels a block of 3 x 3 (48) or 16 x 16 (256).
    int inset = 0;
    int block = 1;
    switch (size) {
    case 16:
        break;
    case 32:
        inset = 4;
        break;
    case 48:
    case 256:
        block = size / 16;
        break;
    default:
        throw std::invalid_argument("the icon comes in 16, 32, 48 and 256 pixels only");
    }
    Image image(size, size, Rgba{0, 0, 0, 0});
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int left = inset + x * block;
            const int top = inset + y * block;
            image.fill_rect(
                left, top, left + block - 1, top + block - 1,
                palette(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]));
        }
    }
    return image;
}

} // namespace tessarin::assets

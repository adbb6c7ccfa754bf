#include "assets/generator/pictures.h"

#include <array>
#include <cstdio>
#include <sstream>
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

// The 16 x 16 picture onto `image`, each pixel a block x block square, from (left, top).
void draw_blocks(Image& image, int left, int top, int block) {
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int bx = left + x * block;
            const int by = top + y * block;
            image.fill_rect(
                bx, by, bx + block - 1, by + block - 1,
                palette(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]));
        }
    }
}

} // namespace

Image draw_icon(int size) {
    // The 16 x 16 picture as it is (16), inset on a transparent ground (24, 32), or each of its
    // pixels a block of size / 16 x size / 16 (48 and up).
    int inset = 0;
    int block = 1;
    switch (size) {
    case 16:
        break;
    case 24:
    case 32:
        inset = 4;
        break;
    case 48:
    case 64:
    case 128:
    case 192:
    case 256:
    case 512:
        block = size / 16;
        break;
    default:
        throw std::invalid_argument("the icon comes in 16, 24, 32, 48, 64, 128, 192, 256 and 512 "
                                    "pixels only");
    }
    Image image(size, size, Rgba{0, 0, 0, 0});
    draw_blocks(image, inset, inset, block);
    return image;
}

Image draw_maskable_icon() {
    // A launcher may cut the icon to any shape that holds the middle circle of 80 % of the
    // width: the picture in blocks of 18 (288 pixels, its corners 204 pixels from the middle,
    // inside that circle's 204.8) on its own lime ground to the edges.
    constexpr int size = 512;
    constexpr int block = 18;
    constexpr int inset = (size - 16 * block) / 2;
    Image image(size, size, palette('L'));
    draw_blocks(image, inset, inset, block);
    return image;
}

std::string draw_icon_svg() {
    // One rectangle per run of a colour along a row, on a 16 x 16 grid with crisp edges.
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\" width=\"512\" "
           "height=\"512\" shape-rendering=\"crispEdges\">\n";
    for (std::size_t y = 0; y < rows.size(); ++y) {
        const std::string_view row = rows[y];
        for (std::size_t x = 0; x < row.size();) {
            std::size_t end = x;
            while (end < row.size() && row[end] == row[x]) {
                ++end;
            }
            const Rgba c = palette(row[x]);
            char colour[8];
            std::snprintf(colour, sizeof colour, "#%02x%02x%02x", c.r, c.g, c.b);
            svg << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x
                << "\" height=\"1\" fill=\"" << colour << "\"/>\n";
            x = end;
        }
    }
    svg << "</svg>\n";
    return svg.str();
}

} // namespace tessarin::assets

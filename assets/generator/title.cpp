/*
 * Paints the title picture in two passes over the pixels: first the three flat cube faces on
 * black, then the lettering with its shadow and outline. Between them the lettering is rendered
 * from the font as coverage layers, again and again with slightly moved edges, until its ink meets
 * fixed columns. If no try fits, drawing fails with an exception.
 */
#include "assets/generator/pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace tessarin::assets {
namespace {

constexpr int width = 640;
constexpr int height = 480;

struct Point {
    int x, y;
};
using Quad = std::array<Point, 4>;

// The cube, corners clockwise in picture coordinates.
constexpr Quad front_face{{{213, 71}, {494, 141}, {423, 424}, {152, 345}}};
constexpr Quad top_face{{{281, 53}, {565, 124}, {494, 141}, {213, 71}}};
constexpr Quad right_face{{{494, 141}, {565, 124}, {495, 406}, {423, 424}}};
constexpr Rgba front_colour{0, 255, 16, 255};
constexpr Rgba top_colour{128, 255, 136, 255};
constexpr Rgba right_colour{0, 127, 8, 255};
constexpr Rgba name_fill{255, 0, 0, 255};
constexpr Rgba name_outline{255, 255, 255, 255};

// The name in two lines; their capitals' red stands on these rows, 55 pixels apart.
constexpr std::array<std::string_view, 2> name_lines{"TESS", "ARIN"};
// Rows of the capitals' tops; with cap_height 44 the baselines fall at 170 and 225.
constexpr std::array<int, 2> cap_top{126, 181};
constexpr int cap_height = 44;
constexpr double outline_width = 1.0;
// The name's ink, outline and anti-aliasing included, spans these columns.
constexpr int name_left = 64;
constexpr int name_right = 363;
constexpr int shadow_dx = 15;
constexpr int shadow_dy = 16;
// Share of the ground's brightness left under full shadow: a green of 255 becomes 153.
constexpr double shadow_keep = 0.6;

// Holds when the point lies on the inner side of all four edges, which needs the corners clockwise
// with y pointing down; reversed corners would reject the interior. A cross product of 0 counts as
// inside, so pixels on an edge shared by two faces belong to both.
bool inside(const Quad& q, int x, int y) {
    for (std::size_t i = 0; i < q.size(); ++i) {
        const Point a = q[i];
        const Point b = q[(i + 1) % q.size()];
        const long cross =
            static_cast<long>(b.x - a.x) * (y - a.y) - static_cast<long>(b.y - a.y) * (x - a.x);
        if (cross < 0) {
            return false;
        }
    }
    return true;
}

std::uint8_t mix(std::uint8_t from, std::uint8_t to, double amount) {
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * amount));
}

Rgba mix(Rgba from, Rgba to, double amount) {
    return {mix(from.r, to.r, amount), mix(from.g, to.g, amount), mix(from.b, to.b, amount), 255};
}

struct NameLayers {
    Coverage fill{width, height};
    Coverage outer{width, height}; // fill grown by the outline
};

// Walks the line in font units. The result is the last glyph's ink edge rather than its advance,
// so space after the ink is not counted; first_left receives the first glyph's ink start. The line
// must not be empty.
double line_extent(const Font& font, std::string_view line, double& first_left) {
    double pen = 0.0;
    double right = 0.0;
    first_left = font.ink_box(static_cast<char32_t>(line.front())).x_min;
    for (char c : line) {
        right = pen + font.ink_box(static_cast<char32_t>(c)).x_max;
        pen += font.advance(static_cast<char32_t>(c));
    }
    return right;
}

NameLayers render_name(const Font& font, double left, double right) {
    const double caps = font.ink_box(U'E').y_max;
    double first_left = 0.0;
    double line_right = 0.0;
    double min_left = 1e9;
    for (std::string_view line : name_lines) {
        line_right = std::max(line_right, line_extent(font, line, first_left));
        min_left = std::min(min_left, first_left);
    }
    GlyphMapping m;
    m.scale_y = cap_height / caps;
    // The outline adds a pixel on each side, so the glyphs themselves get two pixels less. Both
    // lines share this scale, so a shorter line ends further left.
    m.scale_x = (right - left - 2 * outline_width) / (line_right - min_left);
    const double origin = left + outline_width - m.scale_x * min_left;
    NameLayers layers;
    for (std::size_t i = 0; i < name_lines.size(); ++i) {
        m.offset_y = cap_top[i] + cap_height;
        double pen = 0.0;
        for (char c : name_lines[i]) {
            m.offset_x = origin + m.scale_x * pen;
            font.render_fill(static_cast<char32_t>(c), m, layers.fill);
            font.render_fill(static_cast<char32_t>(c), m, layers.outer);
            font.render_stroke(static_cast<char32_t>(c), m, outline_width, layers.outer);
            pen += font.advance(static_cast<char32_t>(c));
        }
    }
    return layers;
}

// Without any ink this returns 640 and -1, which fit_name treats as both edges lying too far in.
std::pair<int, int> ink_columns(const Coverage& c) {
    int first = width;
    int last = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (c.at(x, y) > 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

// Stretches the name so that its ink starts and ends on the wanted columns.
NameLayers fit_name(const Font& font) {
    constexpr double step = 1.0 / 32.0;
    double inset_left = step;
    double inset_right = step;
    for (int attempt = 0; attempt < 64; ++attempt) {
        NameLayers layers = render_name(font, name_left + inset_left, name_right + 1 - inset_right);
        const auto [first, last] = ink_columns(layers.outer);
        if (first == name_left && last == name_right) {
            return layers;
        }
        // Ink starting at column 63 moves the left edge right by 1/32 pixel, ink starting at 65
        // moves it left. Over the 64 tries an edge can shift by just under 2 pixels.
        inset_left += first < name_left ? step : first > name_left ? -step : 0.0;
        inset_right += last > name_right ? step : last < name_right ? -step : 0.0;
    }
    throw std::runtime_error("the name in " + font.description() +
                             " cannot be fitted to its columns");
}

} // namespace

Image draw_title(const Font& font) {
    Image image(width, height, Rgba{0, 0, 0, 255});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Later faces overwrite earlier ones on shared edges: the corner (494, 141) lies in
            // all three and ends in right_colour.
            if (inside(front_face, x, y)) {
                image.at(x, y) = front_colour;
            }
            if (inside(top_face, x, y)) {
                image.at(x, y) = top_colour;
            }
            if (inside(right_face, x, y)) {
                image.at(x, y) = right_colour;
            }
        }
    }
    const NameLayers name = fit_name(font);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double shadow = name.fill.at(x - shadow_dx, y - shadow_dy) / 255.0;
            const double darkening = 1.0 - (1.0 - shadow_keep) * shadow;
            const Rgba ground = image.at(x, y);
            Rgba c{static_cast<std::uint8_t>(std::lround(ground.r * darkening)),
                   static_cast<std::uint8_t>(std::lround(ground.g * darkening)),
                   static_cast<std::uint8_t>(std::lround(ground.b * darkening)), 255};
            // The outer layer also covers the fill, so white goes on first and red over it; in the
            // other order white would hide the red.
            c = mix(c, name_outline, name.outer.at(x, y) / 255.0);
            c = mix(c, name_fill, name.fill.at(x, y) / 255.0);
            image.at(x, y) = c;
        }
    }
    return image;
}

} // namespace tessarin::assets

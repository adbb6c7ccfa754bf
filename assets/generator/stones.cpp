#include "assets/generator/pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarin::assets {
namespace {

constexpr int tile = 60;
constexpr int bevel = 5;

// Colours in 5-bit levels.
struct Levels {
    int r = 0;
    int g = 0;
    int b = 0;
};

using Band = std::array<Levels, bevel>; // from the outer edge inwards

// Green tile bevel bands, outermost first.
constexpr Band top_band{{{18, 31, 19}, {19, 31, 19}, {18, 31, 19}, {15, 31, 16}, {6, 31, 8}}};
constexpr Band left_band{{{6, 31, 7}, {7, 31, 8}, {7, 31, 9}, {7, 31, 9}, {3, 31, 5}}};
constexpr Band right_band{{{0, 8, 1}, {0, 8, 1}, {0, 10, 1}, {0, 17, 1}, {0, 27, 2}}};
constexpr Band bottom_band{{{0, 8, 1}, {0, 8, 1}, {0, 8, 1}, {0, 10, 1}, {0, 24, 2}}};
// The highlight along the top-left corner's diagonal; its first pixel is the tile's key.
constexpr Band corner_highlight{
    {{22, 31, 23}, {23, 31, 24}, {21, 31, 22}, {20, 31, 20}, {11, 31, 12}}};
constexpr Levels green_face{0, 31, 2};

// Ink columns of each figure on the tile; rows are 16..41 for all. A two-figure number keeps
// each figure's single width: "11" is the "1" twice, 18 pixels apart; the "0" of "10" is as
// wide as the other figures and ends on column 47.
struct InkColumns {
    int left = 0;
    int right = 0;
};
constexpr int ink_top = 16;
constexpr int ink_bottom = 41;

std::vector<InkColumns> figure_columns(int number) {
    switch (number) {
    case 1:
        return {{21, 33}};
    case 4:
        return {{19, 38}};
    case 10:
        return {{11, 23}, {30, 47}};
    case 11:
        return {{11, 23}, {29, 41}};
    default:
        return {{20, 37}};
    }
}

Levels mix(Levels a, Levels b) {
    return {(a.r + b.r + 1) / 2, (a.g + b.g + 1) / 2, (a.b + b.b + 1) / 2};
}

// The bevel colour of a pixel within 5 pixels of the edge: each band's rows or columns are
// flat; the corner squares are mitred along their diagonals.
Levels bevel_colour(int x, int y) {
    // Distances from the four edges; x and y lie inside the tile.
    const auto top = static_cast<std::size_t>(y);
    const auto left = static_cast<std::size_t>(x);
    const auto right = static_cast<std::size_t>(tile - 1 - x);
    const auto bottom = static_cast<std::size_t>(tile - 1 - y);
    if (top < bevel && left < bevel) {
        return top == left ? corner_highlight[top] : top < left ? top_band[top] : left_band[left];
    }
    if (top < bevel && right < bevel) {
        return top == right  ? mix(top_band[top], right_band[right])
               : top < right ? top_band[top]
                             : right_band[right];
    }
    if (bottom < bevel && left < bevel) {
        return bottom == left  ? mix(left_band[left], bottom_band[bottom])
               : left < bottom ? left_band[left]
                               : bottom_band[bottom];
    }
    if (bottom < bevel && right < bevel) {
        return bottom == right  ? mix(right_band[right], bottom_band[bottom])
               : right < bottom ? right_band[right]
                                : bottom_band[bottom];
    }
    if (top < bevel) {
        return top_band[top];
    }
    if (left < bevel) {
        return left_band[left];
    }
    if (right < bevel) {
        return right_band[right];
    }
    return bottom_band[bottom];
}

int blend_level(int face, int coverage) {
    return face + static_cast<int>(std::lround((31.0 - face) * coverage / 255.0));
}

Levels blend_white(Levels face, int coverage) {
    return {blend_level(face.r, coverage), blend_level(face.g, coverage),
            blend_level(face.b, coverage)};
}

bool is_ink(int coverage) {
    return blend_white(green_face, coverage).r != green_face.r ||
           blend_white(green_face, coverage).b != green_face.b;
}

struct Extent {
    int left = tile;
    int right = -1;
    int top = tile;
    int bottom = -1;
};

Extent ink_extent(const Coverage& coverage) {
    Extent e;
    for (int y = 0; y < tile; ++y) {
        for (int x = 0; x < tile; ++x) {
            if (is_ink(coverage.at(x, y))) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
        }
    }
    return e;
}

// Renders one figure with its ink edges at the given pixel edges.
Coverage render_figure(const Font& font, char figure, double left, double right, double top,
                       double bottom) {
    const FontBox box = font.ink_box(static_cast<char32_t>(figure));
    GlyphMapping m;
    m.scale_x = (right - left) / (box.x_max - box.x_min);
    m.scale_y = (bottom - top) / (box.y_max - box.y_min);
    m.offset_x = left - m.scale_x * box.x_min;
    m.offset_y = top + m.scale_y * box.y_max;
    Coverage coverage(tile, tile);
    font.render_fill(static_cast<char32_t>(figure), m, coverage);
    return coverage;
}

// Finds edge positions whose quantised ink covers exactly the wanted rows and columns.
Coverage fit_figure(const Font& font, char figure, InkColumns columns) {
    constexpr double step = 1.0 / 32.0;
    double inset_left = step;
    double inset_right = step;
    double inset_top = step;
    double inset_bottom = step;
    for (int attempt = 0; attempt < 64; ++attempt) {
        Coverage coverage =
            render_figure(font, figure, columns.left + inset_left, columns.right + 1 - inset_right,
                          ink_top + inset_top, ink_bottom + 1 - inset_bottom);
        const Extent e = ink_extent(coverage);
        if (e.left == columns.left && e.right == columns.right && e.top == ink_top &&
            e.bottom == ink_bottom) {
            return coverage;
        }
        // Ink beyond an edge: move that edge inwards; an edge without ink: move it outwards.
        inset_left += e.left < columns.left ? step : e.left > columns.left ? -step : 0.0;
        inset_right += e.right > columns.right ? step : e.right < columns.right ? -step : 0.0;
        inset_top += e.top < ink_top ? step : e.top > ink_top ? -step : 0.0;
        inset_bottom += e.bottom > ink_bottom ? step : e.bottom < ink_bottom ? -step : 0.0;
    }
    throw std::runtime_error(std::string("the figure ") + figure + " of " + font.description() +
                             " cannot be fitted to its ink rows and columns");
}

Coverage fit_number(const Font& font, int number) {
    const std::string digits = std::to_string(number);
    const std::vector<InkColumns> columns = figure_columns(number);
    Coverage figures(tile, tile);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const Coverage figure = fit_figure(font, digits[i], columns[i]);
        for (std::size_t p = 0; p < figures.values.size(); ++p) {
            figures.values[p] = std::max(figures.values[p], figure.values[p]);
        }
    }
    return figures;
}

Image green_stone(const Font& font, int number) {
    const Coverage figures = fit_number(font, number);
    Image image(tile, tile);
    for (int y = 0; y < tile; ++y) {
        for (int x = 0; x < tile; ++x) {
            const bool face = x >= bevel && y >= bevel && x < tile - bevel && y < tile - bevel;
            const Levels c = face ? blend_white(green_face, figures.at(x, y)) : bevel_colour(x, y);
            image.at(x, y) = from_levels(c.r, c.g, c.b);
        }
    }
    return image;
}

// The red tile: every pixel's channels exchanged, (r, g, b) -> (g, r, r) in 5-bit levels.
Image exchange_channels(const Image& green) {
    Image red(green.width(), green.height());
    for (int y = 0; y < green.height(); ++y) {
        for (int x = 0; x < green.width(); ++x) {
            const Rgba c = green.at(x, y);
            red.at(x, y) = from_levels(c.g >> 3, c.r >> 3, c.r >> 3);
        }
    }
    return red;
}

// Clear stones: the sign told by shape and by the digits' lightness as well as by colour.
// Plus stones keep the green face with black digits; minus stones a darker red face with white
// digits and a minus bar before them. The figures are a little narrower than the original's so
// that "-10" fits the face; the number, sign included, is centred on the tile.
constexpr Levels black{0, 0, 0};
constexpr Levels white{31, 31, 31};
constexpr Levels clear_red_face{24, 0, 0};
constexpr int clear_figure_gap = 4;
constexpr int minus_width = 9;
constexpr int minus_gap = 3;
constexpr int minus_top = 27;
constexpr int minus_bottom = 30;

int clear_figure_width(char figure) {
    return figure == '1' ? 12 : figure == '4' ? 19 : 17;
}

struct ClearLayout {
    std::vector<InkColumns> figures;
    std::optional<InkColumns> minus;
};

ClearLayout clear_layout(int value) {
    const std::string digits = std::to_string(std::abs(value));
    int total = value < 0 ? minus_width + minus_gap : 0;
    for (const char d : digits) {
        total += clear_figure_width(d);
    }
    total += clear_figure_gap * static_cast<int>(digits.size() - 1);
    int x = (tile - total) / 2;
    ClearLayout layout;
    if (value < 0) {
        layout.minus = InkColumns{x, x + minus_width - 1};
        x += minus_width + minus_gap;
    }
    for (const char d : digits) {
        const int width = clear_figure_width(d);
        layout.figures.push_back({x, x + width - 1});
        x += width + clear_figure_gap;
    }
    return layout;
}

int blend_towards(int face, int ink, int coverage) {
    return face + static_cast<int>(std::lround((ink - face) * coverage / 255.0));
}

Levels blend(Levels face, Levels ink, int coverage) {
    return {blend_towards(face.r, ink.r, coverage), blend_towards(face.g, ink.g, coverage),
            blend_towards(face.b, ink.b, coverage)};
}

Levels red_from_green(Levels c) {
    return {c.g, c.r, c.r};
}

} // namespace

Image draw_clear_stone(const Font& font, int value) {
    if (value == 0 || value < -11 || value > 11) {
        throw std::invalid_argument("no stone for value " + std::to_string(value));
    }
    const ClearLayout layout = clear_layout(value);
    const std::string digits = std::to_string(std::abs(value));
    Coverage ink(tile, tile);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const Coverage figure = fit_figure(font, digits[i], layout.figures[i]);
        for (std::size_t p = 0; p < ink.values.size(); ++p) {
            ink.values[p] = std::max(ink.values[p], figure.values[p]);
        }
    }
    if (layout.minus) {
        for (int y = minus_top; y <= minus_bottom; ++y) {
            for (int x = layout.minus->left; x <= layout.minus->right; ++x) {
                ink.values[static_cast<std::size_t>(y * tile + x)] = 255;
            }
        }
    }
    const bool plus = value > 0;
    const Levels face = plus ? green_face : clear_red_face;
    const Levels ink_colour = plus ? black : white;
    Image image(tile, tile);
    for (int y = 0; y < tile; ++y) {
        for (int x = 0; x < tile; ++x) {
            const bool on_face = x >= bevel && y >= bevel && x < tile - bevel && y < tile - bevel;
            // The bevel's colour is defined only off the face.
            const Levels c = on_face ? blend(face, ink_colour, ink.at(x, y))
                             : plus  ? bevel_colour(x, y)
                                     : red_from_green(bevel_colour(x, y));
            image.at(x, y) = from_levels(c.r, c.g, c.b);
        }
    }
    return image;
}

Image draw_stone(const Font& font, int value) {
    if (value == 0 || value < -11 || value > 11) {
        throw std::invalid_argument("no stone for value " + std::to_string(value));
    }
    const Image green = green_stone(font, std::abs(value));
    return value > 0 ? green : exchange_channels(green);
}

} // namespace tessarin::assets

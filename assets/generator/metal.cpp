/*
 * Paints the 800 x 600 metal picture: brushed ground, raised rim, a board plate around a
 * key-coloured window, a side plate with three black boxes and a close mark. draw_metal visits
 * each pixel and tries the shapes in a fixed order. The first that claims the pixel sets it; a
 * negative level hands it on, in the end to the bare metal. Boxes and close mark are then painted
 * over the result. The shape functions depend only on coordinates and constants, so no pixel
 * relies on another's outcome.
 */
#include "assets/generator/brushed_metal.h"
#include "assets/generator/pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

namespace tessarin::assets {
namespace {

constexpr int width = 800;
constexpr int height = 600;
// Has to stay equal to the key that the picture table gives for metall, 0 + 255 * 256 + 16 * 65536
// = 1113856.
constexpr Rgba window_key{0, 255, 16, 255};
constexpr Rgba black{0, 0, 0, 255};

struct Rect {
    int x0, y0, x1, y1; // inclusive
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// The bevel rectangle reaches 5 pixels beyond the window on each side, exactly as many as the
// sunken bands have levels, so every bevel pixel finds one.
constexpr Rect board_plate{40, 40, 559, 559};
constexpr Rect window_bevel{55, 55, 544, 544};
constexpr Rect board_window{60, 60, 539, 539};
constexpr Rect side_plate{580, 40, 769, 559};
constexpr std::array<Rect, 3> boxes{
    {{600, 60, 749, 159}, {600, 200, 749, 299}, {600, 358, 749, 540}}};
constexpr Rect close_mark{778, 8, 791, 21};
constexpr Rect close_field{780, 10, 789, 19};

// Grey levels of a bevel band, outermost row or column first.
using Band = std::span<const int>;

// Light on top and left, dark on right and bottom, so the rim looks raised; the sunken bands below
// reverse this.
constexpr std::array<int, 5> rim_top{207, 202, 192, 178, 161};
constexpr std::array<int, 5> rim_left{173, 173, 170, 165, 155};
constexpr std::array<int, 5> rim_right{56, 73, 93, 116, 138};
constexpr std::array<int, 5> rim_bottom{37, 37, 62, 95, 130};

constexpr std::array<int, 8> board_top{202, 202, 202, 202, 202, 202, 202, 183};
constexpr std::array<int, 8> board_left{173, 173, 173, 173, 173, 173, 173, 165};
constexpr std::array<int, 8> board_right{77, 77, 77, 77, 77, 77, 77, 112};
constexpr std::array<int, 8> board_bottom{38, 38, 38, 38, 38, 38, 38, 90};

constexpr std::array<int, 5> sunken_top{89, 38, 38, 38, 38};
constexpr std::array<int, 5> sunken_left{113, 77, 77, 77, 77};
constexpr std::array<int, 5> sunken_right{165, 172, 172, 172, 172};
constexpr std::array<int, 5> sunken_bottom{180, 202, 202, 202, 202};

constexpr std::array<int, 8> side_top{208, 208, 208, 208, 208, 208, 208, 192};
constexpr std::array<int, 8> side_left{174, 174, 174, 174, 174, 174, 174, 169};
constexpr std::array<int, 8> side_right{58, 58, 58, 58, 58, 58, 58, 100};
constexpr std::array<int, 8> side_bottom{37, 37, 37, 37, 37, 37, 37, 71};

// Black box bands, outermost first: the right band's columns and the bottom band's rows.
constexpr std::array<int, 4> box_right{56, 46, 46, 27};
// Must be as long as box_right, whose size box_level uses as the limit for both.
constexpr std::array<int, 4> box_bottom{116, 88, 88, 49};

constexpr int plate_cut = 10;
constexpr double side_radius = 10.0;
constexpr double close_stroke_half_width = 0.85;

// Cuts the depth down to a whole index: 3.7 reads band[3]. Depths past the end take the last
// level. Callers rule out points outside the shape first, since a negative depth has no valid
// index.
int band_level(Band band, double depth) {
    const auto index = std::clamp(static_cast<std::size_t>(depth), std::size_t{0}, band.size() - 1);
    return band[index];
}

int average(int a, int b) {
    return (a + b + 1) / 2;
}

// A square bevel with mitred corners: the band of the nearest edge, the two bands' average
// where a pixel lies on a corner's diagonal. Returns -1 for pixels deeper than the bands and
// -2 for pixels outside the rectangle.
int mitred_bevel(const Rect& r, int x, int y, Band top, Band left, Band right, Band bottom) {
    const int depth_top = y - r.y0;
    const int depth_left = x - r.x0;
    const int depth_right = r.x1 - x;
    const int depth_bottom = r.y1 - y;
    const int nearest = std::min({depth_top, depth_left, depth_right, depth_bottom});
    if (nearest < 0) {
        return -2;
    }
    // All four bands must have the same length, as only top's is tested.
    if (nearest >= static_cast<int>(top.size())) {
        return -1;
    }
    int sum = 0;
    int count = 0;
    // A corner diagonal has two edges at the same depth, so both bands are added. At the rim's
    // top-left pixel that gives (207 + 173 + 1) / 2 = 190.
    const auto take = [&](int depth, Band band) {
        if (depth == nearest) {
            sum += band[static_cast<std::size_t>(depth)];
            ++count;
        }
    };
    take(depth_top, top);
    take(depth_left, left);
    take(depth_right, right);
    take(depth_bottom, bottom);
    return (sum + count / 2) / count;
}

// The board plate: corners cut at 45 degrees over 10 pixels, the cut edges carrying the
// average of their two neighbouring bands. Returns -2 outside the plate, -1 for its metal.
int board_plate_level(int x, int y) {
    const Rect& r = board_plate;
    if (!r.contains(x, y)) {
        return -2;
    }
    const double t = y - r.y0;
    const double l = x - r.x0;
    const double rt = r.x1 - x;
    const double b = r.y1 - y;
    // Pixel (44, 44) has t + l = 8 and is cut off; (45, 45) has 10, lies on the cut edge and gets
    // average(202, 173) = 188.
    if (t + l < plate_cut || t + rt < plate_cut || b + l < plate_cut || b + rt < plate_cut) {
        return -2;
    }
    // Dividing by it turns the sum of the two edge distances into the distance square to the 45
    // degree cut.
    const double diagonal = std::numbers::sqrt2;
    struct Side {
        double depth;
        int level;
    };
    const auto at = [](Band band, double depth) { return band_level(band, depth); };
    const std::array<Side, 8> sides{{
        {t, at(board_top, t)},
        {l, at(board_left, l)},
        {rt, at(board_right, rt)},
        {b, at(board_bottom, b)},
        {(t + l - plate_cut) / diagonal, average(at(board_top, (t + l - plate_cut) / diagonal),
                                                 at(board_left, (t + l - plate_cut) / diagonal))},
        {(t + rt - plate_cut) / diagonal,
         average(at(board_top, (t + rt - plate_cut) / diagonal),
                 at(board_right, (t + rt - plate_cut) / diagonal))},
        {(b + l - plate_cut) / diagonal, average(at(board_bottom, (b + l - plate_cut) / diagonal),
                                                 at(board_left, (b + l - plate_cut) / diagonal))},
        {(b + rt - plate_cut) / diagonal,
         average(at(board_bottom, (b + rt - plate_cut) / diagonal),
                 at(board_right, (b + rt - plate_cut) / diagonal))},
    }};
    // Only the level of the nearest of the eight edges counts; on a tie the earlier entry wins, so
    // straight edges go before cuts.
    const auto nearest = std::min_element(sides.begin(), sides.end(),
                                          [](auto& a, auto& c) { return a.depth < c.depth; });
    return nearest->depth < static_cast<double>(board_top.size()) ? nearest->level : -1;
}

// The side plate: corners rounded with a radius of 10 pixels; in a corner the band shades
// from one side's level to the other's with the angle. -2 outside, -1 for its metal.
int side_plate_level(int x, int y) {
    const Rect& r = side_plate;
    if (!r.contains(x, y)) {
        return -2;
    }
    // Distances run from pixel centres, and the + 1 turns the inclusive last column into the outer
    // edge: the left and right centres lie at 590 and 760.
    const double cx = x + 0.5;
    const double cy = y + 0.5;
    const double left_centre = r.x0 + side_radius;
    const double right_centre = r.x1 + 1 - side_radius;
    const double top_centre = r.y0 + side_radius;
    const double bottom_centre = r.y1 + 1 - side_radius;
    const bool in_left = cx < left_centre;
    const bool in_right = cx > right_centre;
    const bool in_top = cy < top_centre;
    const bool in_bottom = cy > bottom_centre;
    if ((in_left || in_right) && (in_top || in_bottom)) {
        const double dx = std::abs(cx - (in_left ? left_centre : right_centre));
        const double dy = std::abs(cy - (in_top ? top_centre : bottom_centre));
        const double distance = std::hypot(dx, dy);
        if (distance > side_radius) {
            return -2;
        }
        const double depth = side_radius - distance;
        if (depth >= static_cast<double>(side_top.size())) {
            return -1;
        }
        // Runs from 0 straight above or below the centre to 1 straight beside it. Halfway round
        // the top-left corner, the outermost level is 208 + (174 - 208) * 0.5 = 191.
        const double towards_side = std::atan2(dx, dy) / (std::numbers::pi / 2.0);
        const int vertical = band_level(in_top ? Band(side_top) : Band(side_bottom), depth);
        const int horizontal = band_level(in_left ? Band(side_left) : Band(side_right), depth);
        return static_cast<int>(std::lround(vertical + (horizontal - vertical) * towards_side));
    }
    // Outside the corner squares no pixel is within 8 of two edges, so a single band applies and
    // nothing is averaged.
    return mitred_bevel(r, x, y, side_top, side_left, side_right, side_bottom);
}

// A sunken black box: black, with bands on its right and bottom edges only; the bands meet
// the black at 45 degrees and each other on the bottom-right diagonal.
int box_level(const Rect& r, int x, int y) {
    const int top = y - r.y0;
    const int left = x - r.x0;
    const int right = r.x1 - x;
    const int bottom = r.y1 - y;
    const int band = static_cast<int>(box_right.size());
    // The second test slopes the band's end: the column with right = 0 starts one row below the
    // top, the one with right = 3 four rows below. The bottom band does the same at the left.
    const bool on_right = right < band && right < top;
    const bool on_bottom = bottom < band && bottom < left;
    if (on_right && on_bottom) {
        // On the diagonal both bands share the pixel: the outermost corner gets average(56, 116) =
        // 86.
        if (right == bottom) {
            return average(box_right[static_cast<std::size_t>(right)],
                           box_bottom[static_cast<std::size_t>(bottom)]);
        }
        return right < bottom ? box_right[static_cast<std::size_t>(right)]
                              : box_bottom[static_cast<std::size_t>(bottom)];
    }
    if (on_right) {
        return box_right[static_cast<std::size_t>(right)];
    }
    if (on_bottom) {
        return box_bottom[static_cast<std::size_t>(bottom)];
    }
    return 0;
}

// Coverage 0..1 of the close mark's X in a pixel: two strokes corner to corner over the
// inner field, sampled 16 x 16 times a pixel.
double cross_coverage(int x, int y) {
    constexpr int samples = 16;
    const double x0 = close_field.x0;
    const double y0 = close_field.y0;
    const double size = close_field.x1 + 1 - close_field.x0;
    int inside = 0;
    for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
            const double px = x + (sx + 0.5) / samples - x0;
            const double py = y + (sy + 0.5) / samples - y0;
            // Distance of the sample from each diagonal of the 10 x 10 field. Taking the smaller
            // one counts the crossing only once.
            const double falling = std::abs(px - py) / std::numbers::sqrt2;
            const double rising = std::abs(px + py - size) / std::numbers::sqrt2;
            if (std::min(falling, rising) <= close_stroke_half_width) {
                ++inside;
            }
        }
    }
    return inside / double(samples * samples);
}

// True for the 2 pixel wide frame between mark and field, without its four outermost corner
// pixels.
bool close_outline(int x, int y) {
    const Rect& r = close_mark;
    if (!r.contains(x, y) || close_field.contains(x, y)) {
        return false;
    }
    const bool corner = (x == r.x0 || x == r.x1) && (y == r.y0 || y == r.y1);
    return !corner;
}

} // namespace

Image draw_metal() {
    const BrushedMetal metal(width, height);
    Image image(width, height);
    // Bands follow the fine grain along the rows: a pixel's ground level less the average of
    // its row's 33 pixels around it, at most 6 levels, so every stretch of a band keeps its
    // stated level on average.
    const auto fine_grain = [&](int x, int y) {
        constexpr int reach = 16;
        // Near the left and right borders the window is shifted, not shortened: x = 0 averages
        // columns 0 to 32 and x = 799 columns 767 to 799, so the divisor stays 33.
        const int from = std::clamp(x - reach, 0, width - 1 - 2 * reach);
        double sum = 0.0;
        for (int i = from; i <= from + 2 * reach; ++i) {
            sum += metal.level(i, y);
        }
        const double grain = metal.level(x, y) - sum / (2 * reach + 1);
        return std::clamp(static_cast<int>(std::lround(grain)), -6, 6);
    };
    const auto grained = [&](int level, int x, int y) {
        return grey(std::clamp(level + fine_grain(x, y), 0, 255));
    };
    const Rect picture{0, 0, width - 1, height - 1};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgba pixel = grey(metal.level(x, y));
            // Order matters where rectangles nest: the window is tested before the bevel around it
            // and the bevel before the plate, or the outer shape would cover the inner one.
            if (const int rim =
                    mitred_bevel(picture, x, y, rim_top, rim_left, rim_right, rim_bottom);
                rim >= 0) {
                pixel = grained(rim, x, y);
            } else if (board_window.contains(x, y)) {
                pixel = window_key;
            } else if (window_bevel.contains(x, y)) {
                pixel = grained(mitred_bevel(window_bevel, x, y, sunken_top, sunken_left,
                                             sunken_right, sunken_bottom),
                                x, y);
            } else if (const int board = board_plate_level(x, y); board >= 0) {
                pixel = grained(board, x, y);
            } else if (const int side = side_plate_level(x, y); side >= 0) {
                pixel = grained(side, x, y);
            }
            // Painted over the side plate and without grain, so the boxes stay evenly black
            // inside.
            for (const Rect& box : boxes) {
                if (box.contains(x, y)) {
                    pixel = grey(box_level(box, x, y));
                }
            }
            if (close_outline(x, y)) {
                pixel = black;
            } else if (close_field.contains(x, y)) {
                // The X darkens the ground by its share of the pixel: level 160 with coverage 0.25
                // becomes 120.
                pixel = grey(static_cast<int>(
                    std::lround(metal.level(x, y) * (1.0 - cross_coverage(x, y)))));
            }
            image.at(x, y) = pixel;
        }
    }
    return image;
}

} // namespace tessarin::assets

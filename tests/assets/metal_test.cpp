#include "tests/assets/loaded_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace tessarin::assets::testing {
namespace {

constexpr Colour window_key{0, 255, 16};

struct Rect {
    int x0, y0, x1, y1; // inclusive
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

constexpr Rect board_window{60, 60, 539, 539};

class Metal : public ::testing::Test {
protected:
    static void SetUpTestSuite() { picture_ = new LoadedPicture(entry_named("metall").file); }
    static void TearDownTestSuite() {
        delete picture_;
        picture_ = nullptr;
    }
    static const LoadedPicture& metal() { return *picture_; }
    // The grey level of a pixel that must be neutral.
    static int level(int x, int y) {
        const Colour c = metal().rgb(x, y);
        EXPECT_TRUE(c.r == c.g && c.g == c.b) << c << " at " << x << ',' << y;
        return c.r;
    }

private:
    static inline LoadedPicture* picture_ = nullptr;
};

// A band line: the pixels x0..x1, y0..y1 (one row or one column) with the level they hold
// on average; the bands may follow the metal's grain by up to 8 levels.
struct BandLine {
    const char* what;
    Rect pixels;
    int mean;
};

const std::vector<BandLine> band_lines{
    // outer rim
    {"rim top y0", {10, 0, 789, 0}, 207},
    {"rim top y1", {10, 1, 789, 1}, 202},
    {"rim top y2", {10, 2, 789, 2}, 192},
    {"rim top y3", {10, 3, 789, 3}, 178},
    {"rim top y4", {10, 4, 789, 4}, 161},
    {"rim left x0", {0, 10, 0, 589}, 173},
    {"rim left x1", {1, 10, 1, 589}, 173},
    {"rim left x2", {2, 10, 2, 589}, 170},
    {"rim left x3", {3, 10, 3, 589}, 165},
    {"rim left x4", {4, 10, 4, 589}, 155},
    {"rim right x795", {795, 30, 795, 589}, 138},
    {"rim right x796", {796, 30, 796, 589}, 116},
    {"rim right x797", {797, 30, 797, 589}, 93},
    {"rim right x798", {798, 30, 798, 589}, 73},
    {"rim right x799", {799, 30, 799, 589}, 56},
    {"rim bottom y595", {10, 595, 789, 595}, 130},
    {"rim bottom y596", {10, 596, 789, 596}, 95},
    {"rim bottom y597", {10, 597, 789, 597}, 62},
    {"rim bottom y598", {10, 598, 789, 598}, 37},
    {"rim bottom y599", {10, 599, 789, 599}, 37},
    // board plate
    {"board top y40..46", {60, 40, 539, 46}, 202},
    {"board top y47", {60, 47, 539, 47}, 183},
    {"board left x40..46", {40, 60, 46, 539}, 173},
    {"board left x47", {47, 60, 47, 539}, 165},
    {"board right x552", {552, 60, 552, 539}, 112},
    {"board right x553..559", {553, 60, 559, 539}, 77},
    {"board bottom y552", {60, 552, 539, 552}, 90},
    {"board bottom y553..559", {60, 553, 539, 559}, 38},
    // board window bevel, sunken
    {"window top y55", {60, 55, 539, 55}, 89},
    {"window top y56..59", {60, 56, 539, 59}, 38},
    {"window left x55", {55, 60, 55, 539}, 113},
    {"window left x56..59", {56, 60, 59, 539}, 77},
    {"window right x540..543", {540, 60, 543, 539}, 172},
    {"window right x544", {544, 60, 544, 539}, 165},
    {"window bottom y540..543", {60, 540, 539, 543}, 202},
    {"window bottom y544", {60, 544, 539, 544}, 180},
    // side plate
    {"side top y40..46", {600, 40, 749, 46}, 208},
    {"side top y47", {600, 47, 749, 47}, 192},
    {"side left x580..586", {580, 60, 586, 539}, 174},
    {"side left x587", {587, 60, 587, 539}, 169},
    {"side right x762", {762, 60, 762, 539}, 100},
    {"side right x763..769", {763, 60, 769, 539}, 58},
    {"side bottom y552", {600, 552, 749, 552}, 71},
    {"side bottom y553..559", {600, 553, 749, 559}, 37},
};

TEST_F(Metal, RimAndPlateBandsHoldTheirLevels) {
    for (const BandLine& band : band_lines) {
        SCOPED_TRACE(band.what);
        double sum = 0.0;
        int count = 0;
        for (int y = band.pixels.y0; y <= band.pixels.y1; ++y) {
            for (int x = band.pixels.x0; x <= band.pixels.x1; ++x) {
                const int v = level(x, y);
                ASSERT_LE(std::abs(v - band.mean), 8) << x << ',' << y;
                sum += v;
                ++count;
            }
        }
        EXPECT_NEAR(sum / count, band.mean, 0.5);
    }
}

TEST_F(Metal, KeyColourFillsExactlyTheBoardWindow) {
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const bool key = metal().rgb(x, y) == window_key;
            ASSERT_EQ(key, board_window.contains(x, y)) << x << ',' << y;
            if (!key) {
                const Colour c = metal().rgb(x, y);
                ASSERT_TRUE(c.r == c.g && c.g == c.b) << "neutral grey at " << x << ',' << y;
            }
        }
    }
}

TEST_F(Metal, PlateCornersAreCutAndRounded) {
    // Board plate: 45-degree cuts over 10 pixels leave the very corners in metal.
    for (const auto& [x, y] : {std::pair{40, 40}, {559, 40}, {40, 559}, {559, 559}, {48, 40}}) {
        EXPECT_GE(level(x, y), 135) << x << ',' << y;
        EXPECT_LE(level(x, y), 160) << x << ',' << y;
    }
    EXPECT_NEAR(level(50, 40), 202, 8);
    EXPECT_NEAR(level(40, 50), 173, 8);
    // Side plate: rounded with a radius of about 10.
    for (const auto& [x, y] : {std::pair{580, 40}, {769, 40}, {580, 559}, {769, 559}}) {
        EXPECT_GE(level(x, y), 135) << x << ',' << y;
        EXPECT_LE(level(x, y), 160) << x << ',' << y;
    }
    EXPECT_NEAR(level(592, 40), 208, 8);
    EXPECT_NEAR(level(580, 52), 174, 8);
}

constexpr std::array<Rect, 3> boxes{
    {{600, 60, 749, 159}, {600, 200, 749, 299}, {600, 358, 749, 540}}};
// From the outer edge inwards.
constexpr std::array<int, 4> box_right{56, 46, 46, 27};
constexpr std::array<int, 4> box_bottom{116, 88, 88, 49};

TEST_F(Metal, BlackBoxesHaveBandsOnlyRightAndBottom) {
    for (const Rect& b : boxes) {
        SCOPED_TRACE(b.y0);
        for (int y = b.y0; y <= b.y1 - 4; ++y) {
            for (int x = b.x0; x <= b.x1 - 4; ++x) {
                ASSERT_EQ(metal().rgb(x, y), grey(0)) << x << ',' << y;
            }
        }
        for (int d = 0; d < 4; ++d) {
            for (int y = b.y0 + 4; y <= b.y1 - 4; ++y) {
                ASSERT_EQ(metal().rgb(b.x1 - d, y), grey(box_right[static_cast<std::size_t>(d)]))
                    << d << ' ' << y;
            }
            for (int x = b.x0 + 4; x <= b.x1 - 4; ++x) {
                ASSERT_EQ(metal().rgb(x, b.y1 - d), grey(box_bottom[static_cast<std::size_t>(d)]))
                    << d << ' ' << x;
            }
        }
        // 45-degree joins: the top-right and bottom-left corners meet the black diagonally,
        // the bottom-right corner splits between the two bands.
        for (int a = 0; a < 4; ++a) {
            for (int c = 0; c < 4; ++c) {
                const auto ai = static_cast<std::size_t>(a);
                const auto ci = static_cast<std::size_t>(c);
                // a: depth from the right (or bottom) edge, c: depth from the top (or left).
                EXPECT_EQ(metal().rgb(b.x1 - a, b.y0 + c), grey(a < c ? box_right[ai] : 0));
                EXPECT_EQ(metal().rgb(b.x0 + c, b.y1 - a), grey(a < c ? box_bottom[ai] : 0));
                if (a != c) {
                    EXPECT_EQ(metal().rgb(b.x1 - a, b.y1 - c),
                              grey(a < c ? box_right[ai] : box_bottom[ci]));
                }
            }
        }
    }
}

TEST_F(Metal, CloseMarkOutlineAndCross) {
    // Outline x 778..791, y 8..21, two pixels thick, black, its outermost corners metal.
    for (int y = 8; y <= 21; ++y) {
        for (int x = 778; x <= 791; ++x) {
            const bool field = x >= 780 && x <= 789 && y >= 10 && y <= 19;
            const bool corner = (x == 778 || x == 791) && (y == 8 || y == 21);
            if (corner) {
                EXPECT_GE(level(x, y), 135) << x << ',' << y;
            } else if (!field) {
                EXPECT_EQ(metal().rgb(x, y), grey(0)) << x << ',' << y;
            }
        }
    }
    // The X runs corner to corner over the field; the middles of its sides show metal.
    for (const auto& [x, y] : {std::pair{780, 10},
                               {789, 19},
                               {789, 10},
                               {780, 19},
                               {784, 14},
                               {785, 15},
                               {785, 14},
                               {784, 15}}) {
        EXPECT_LT(level(x, y), 40) << x << ',' << y;
    }
    for (const auto& [x, y] :
         {std::pair{784, 10}, {785, 10}, {780, 14}, {780, 15}, {789, 14}, {784, 19}}) {
        EXPECT_GE(level(x, y), 135) << x << ',' << y;
        EXPECT_LE(level(x, y), 160) << x << ',' << y;
    }
    // Anti-aliased: partly covered pixels lie between black and metal.
    int between = 0;
    for (int y = 10; y <= 19; ++y) {
        for (int x = 780; x <= 789; ++x) {
            between += level(x, y) > 10 && level(x, y) < 130 ? 1 : 0;
        }
    }
    EXPECT_GT(between, 8);
}

// The metal ground: plain ground outside the plates, and the plates' metal inside their
// bands (away from the cut and rounded corners).
bool ground(int x, int y) {
    if (x < 5 || y < 5 || x > 794 || y > 594 || Rect{778, 8, 791, 21}.contains(x, y)) {
        return false;
    }
    if (Rect{40, 40, 559, 559}.contains(x, y)) {
        return Rect{52, 52, 547, 547}.contains(x, y) && !Rect{55, 55, 544, 544}.contains(x, y);
    }
    if (Rect{580, 40, 769, 559}.contains(x, y)) {
        for (const Rect& b : boxes) {
            if (b.contains(x, y)) {
                return false;
            }
        }
        return Rect{592, 52, 757, 547}.contains(x, y);
    }
    return true;
}

TEST_F(Metal, GroundIsBrushedSteel) {
    std::vector<int> values;
    double row_steps = 0.0;
    int row_pairs = 0;
    double column_steps = 0.0;
    int column_pairs = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            if (!ground(x, y)) {
                continue;
            }
            const int v = level(x, y);
            values.push_back(v);
            if (x + 1 < 800 && ground(x + 1, y)) {
                row_steps += std::abs(v - level(x + 1, y));
                ++row_pairs;
            }
            if (y + 1 < 600 && ground(x, y + 1)) {
                column_steps += std::abs(v - level(x, y + 1));
                ++column_pairs;
            }
        }
    }
    ASSERT_GT(values.size(), 100000u);
    double sum = 0.0;
    int inside = 0;
    for (int v : values) {
        sum += v;
        inside += v >= 141 && v <= 154 ? 1 : 0;
    }
    const double count = static_cast<double>(values.size());
    EXPECT_NEAR(sum / count, 148.0, 0.5);
    EXPECT_NEAR(inside / count, 0.90, 0.02);
    EXPECT_EQ(*std::min_element(values.begin(), values.end()), 135);
    EXPECT_EQ(*std::max_element(values.begin(), values.end()), 160);
    EXPECT_NEAR(row_steps / row_pairs, 0.2, 0.05);
    EXPECT_NEAR(column_steps / column_pairs, 3.0, 0.4);
}

} // namespace
} // namespace tessarin::assets::testing

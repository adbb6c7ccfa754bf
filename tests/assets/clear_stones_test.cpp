#include "tests/assets/colour_vision.h"
#include "tests/assets/loaded_picture.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tessarin::assets::testing {
namespace {

bool on_face(int x, int y) {
    return x >= 5 && x <= 54 && y >= 5 && y <= 54;
}

std::vector<int> all_values() {
    std::vector<int> values;
    for (int n = 1; n <= 11; ++n) {
        values.push_back(n);
        values.push_back(-n);
    }
    return values;
}

std::string original_name(int value) {
    return std::to_string(value);
}

std::string clear_name(int value) {
    return "clear" + std::to_string(value);
}

// A stone's face colour (its top-left face pixel, far from any figure) and its ink: the face
// pixel that differs most from the face in lightness, which full coverage gives.
struct FaceAndInk {
    Colour face;
    Colour ink;
    int ink_pixels = 0; // pixels of exactly the ink colour
};

FaceAndInk face_and_ink(const LoadedPicture& tile) {
    FaceAndInk f{tile.rgb(6, 6), tile.rgb(6, 6), 0};
    double farthest = 0.0;
    for (int y = 5; y <= 54; ++y) {
        for (int x = 5; x <= 54; ++x) {
            const double d = std::abs(luminance(tile.rgb(x, y), Vision::normal) -
                                      luminance(f.face, Vision::normal));
            if (d > farthest) {
                farthest = d;
                f.ink = tile.rgb(x, y);
            }
        }
    }
    for (int y = 5; y <= 54; ++y) {
        for (int x = 5; x <= 54; ++x) {
            f.ink_pixels += tile.rgb(x, y) == f.ink ? 1 : 0;
        }
    }
    return f;
}

// Columns of the face whose ink is a solid run of exactly rows 27..30: the minus bar.
std::vector<int> bar_columns(const LoadedPicture& tile, Colour face, Colour ink) {
    std::vector<int> columns;
    for (int x = 5; x <= 54; ++x) {
        bool bar = true;
        for (int y = 5; y <= 54 && bar; ++y) {
            const Colour c = tile.rgb(x, y);
            bar = (y >= 27 && y <= 30) ? c == ink : c == face;
        }
        if (bar) {
            columns.push_back(x);
        }
    }
    return columns;
}

int leftmost_ink_outside(const LoadedPicture& tile, Colour face, const std::vector<int>& bar) {
    for (int x = 5; x <= 54; ++x) {
        if (std::find(bar.begin(), bar.end(), x) != bar.end()) {
            continue;
        }
        for (int y = 5; y <= 54; ++y) {
            if (tile.rgb(x, y) != face) {
                return x;
            }
        }
    }
    return 60;
}

// Every minus stone of the clear set has a bar of 9 solid columns before its digits, a gap of
// face between; no plus stone and no stone of the original set has any.
TEST(ClearStones, MinusStonesCarryTheBarBeforeTheirDigits) {
    for (const int value : all_values()) {
        for (const bool clear : {true, false}) {
            const std::string name = clear ? clear_name(value) : original_name(value);
            SCOPED_TRACE(name);
            const LoadedPicture tile = load_item(name);
            const FaceAndInk f = face_and_ink(tile);
            const std::vector<int> bar = bar_columns(tile, f.face, f.ink);
            if (!clear || value > 0) {
                EXPECT_TRUE(bar.empty()) << "a bar from column " << bar.front();
                continue;
            }
            ASSERT_EQ(bar.size(), 9u);
            EXPECT_EQ(bar.back() - bar.front(), 8) << "the bar's columns lie side by side";
            const int digits = leftmost_ink_outside(tile, f.face, bar);
            EXPECT_GE(digits, bar.back() + 3) << "face between the bar and the digits";
            EXPECT_GE(bar.front(), 6) << "the bar keeps off the bevel";
        }
    }
}

// The clear set's figures stay on the figure rows and keep a column of face to the bevel.
TEST(ClearStones, NumbersStayOnTheFigureRowsInsideTheFace) {
    for (const int value : all_values()) {
        SCOPED_TRACE(clear_name(value));
        const LoadedPicture tile = load_item(clear_name(value));
        const Colour face = face_and_ink(tile).face;
        int top = 60, bottom = -1, left = 60, right = -1;
        for (int y = 5; y <= 54; ++y) {
            for (int x = 5; x <= 54; ++x) {
                if (tile.rgb(x, y) != face) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        EXPECT_EQ(top, 16);
        EXPECT_EQ(bottom, 41);
        EXPECT_GE(left, 6);
        EXPECT_LE(right, 53);
        EXPECT_LE(std::abs((left + right) - 59), 2) << "centred: " << left << ".." << right;
    }
}

// Outside the face, a clear stone is the original stone of its value: the same bevel and key.
TEST(ClearStones, BevelIsTheOriginalStones) {
    for (const int value : all_values()) {
        SCOPED_TRACE(value);
        const LoadedPicture clear = load_item(clear_name(value));
        const LoadedPicture original = load_item(original_name(value));
        EXPECT_EQ(entry_named(clear_name(value)).key, entry_named(original_name(value)).key);
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 60; ++x) {
                if (!on_face(x, y)) {
                    ASSERT_EQ(clear.rgb(x, y), original.rgb(x, y)) << x << ',' << y;
                }
            }
        }
    }
}

// The digits of every clear stone stand out from its face by at least 3 : 1 under normal vision
// and the three simulated dichromacies. The table of both sets is printed for the record: the
// original's white figures on green fall short of it.
TEST(ClearStones, DigitsStandOutFromTheFaceUnderEveryVision) {
    std::printf("%-10s", "stone");
    for (const Vision v : all_visions) {
        std::printf(" %13s", vision_name(v));
    }
    std::printf("\n");
    for (const bool clear : {false, true}) {
        std::array<double, 4> lowest{99, 99, 99, 99};
        for (const int value : all_values()) {
            const std::string name = clear ? clear_name(value) : original_name(value);
            SCOPED_TRACE(name);
            const FaceAndInk f = face_and_ink(load_item(name));
            EXPECT_GT(f.ink_pixels, 60) << "the ink colour is the figures', not a stray pixel";
            std::printf("%-10s", name.c_str());
            for (std::size_t i = 0; i < all_visions.size(); ++i) {
                const double ratio = contrast(f.face, f.ink, all_visions[i]);
                lowest[i] = std::min(lowest[i], ratio);
                std::printf(" %13.2f", ratio);
                if (clear) {
                    EXPECT_GE(ratio, 3.0)
                        << vision_name(all_visions[i]) << ": face " << f.face << ", ink " << f.ink;
                }
            }
            std::printf("\n");
        }
        std::printf("%-10s", clear ? "lowest, clear" : "lowest, original");
        for (const double l : lowest) {
            std::printf(" %13.2f", l);
        }
        std::printf("\n");
    }
}

// The measure itself, on colours whose figures are known: white on black is 21 : 1, a colour
// on itself 1 : 1, and pure red and green grow alike to a deuteranope.
TEST(ColourVision, KnownContrastsAndSimulations) {
    EXPECT_NEAR(contrast({255, 255, 255}, {0, 0, 0}, Vision::normal), 21.0, 1e-9);
    for (const Vision v : all_visions) {
        EXPECT_NEAR(contrast({255, 255, 255}, {0, 0, 0}, v), 21.0, 0.05) << vision_name(v);
        EXPECT_NEAR(contrast({90, 140, 200}, {90, 140, 200}, v), 1.0, 1e-12);
    }
    EXPECT_NEAR(contrast({255, 255, 255}, {0, 255, 16}, Vision::normal), 1.37, 0.01);
    EXPECT_LT(contrast({255, 0, 0}, {0, 255, 0}, Vision::deuteranopia),
              contrast({255, 0, 0}, {0, 255, 0}, Vision::normal));
}

} // namespace
} // namespace tessarin::assets::testing

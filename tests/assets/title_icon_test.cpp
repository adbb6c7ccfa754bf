#include "tests/assets/loaded_picture.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <string_view>
#include <vector>

namespace tessarin::assets::testing {
namespace {

constexpr Colour black{0, 0, 0};
constexpr Colour front{0, 255, 16};
constexpr Colour top_face{128, 255, 136};
constexpr Colour red{255, 0, 0};
constexpr Colour white{255, 255, 255};
constexpr Colour shadow{0, 153, 10};

std::vector<std::uint8_t> file_bytes(const std::string& name) {
    std::ifstream in(picture_dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) |
           (std::uint32_t{b[at + 2]} << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// Inside the convex quad with corners clockwise on screen (edges included).
bool inside(const std::array<std::pair<int, int>, 4>& q, int x, int y) {
    for (std::size_t i = 0; i < 4; ++i) {
        const auto [ax, ay] = q[i];
        const auto [bx, by] = q[(i + 1) % 4];
        if (static_cast<long>(bx - ax) * (y - ay) - static_cast<long>(by - ay) * (x - ax) < 0) {
            return false;
        }
    }
    return true;
}
const std::array<std::pair<int, int>, 4> front_face{
    {{213, 71}, {494, 141}, {423, 424}, {152, 345}}};

class Title : public ::testing::Test {
protected:
    LoadedPicture title{"title.bmp"};
};

TEST_F(Title, StoredAs32BitWithOpaqueFourthByte) {
    EXPECT_EQ(title.width(), 640);
    EXPECT_EQ(title.height(), 480);
    EXPECT_EQ(title.format().BitsPerPixel, 32);
    const std::vector<std::uint8_t> bytes = file_bytes("title.bmp");
    const std::uint32_t offset = le32(bytes, 10);
    EXPECT_EQ(le32(bytes, 30), 0u) << "BI_RGB";
    EXPECT_GT(static_cast<std::int32_t>(le32(bytes, 22)), 0) << "bottom-up";
    ASSERT_EQ(bytes.size(), offset + 640u * 480u * 4u);
    for (std::size_t i = offset + 3; i < bytes.size(); i += 4) {
        ASSERT_EQ(bytes[i], 255) << i;
    }
}

TEST_F(Title, CubeFacesAndBlackSurround) {
    struct Point {
        int x, y;
        Colour colour;
    };
    const std::array<Point, 11> points{{
        {330, 330, front},
        {250, 120, front},
        {420, 390, front},
        {388, 97, top_face},
        {300, 62, top_face},
        {494, 274, {0, 127, 8}},
        {540, 150, {0, 127, 8}},
        {0, 479, black},
        {20, 20, black},
        {600, 450, black},
        {630, 10, black},
    }};
    for (const Point& p : points) {
        EXPECT_EQ(title.rgb(p.x, p.y), p.colour) << p.x << ',' << p.y;
    }
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (x >= 638 || y >= 476) {
                ASSERT_EQ(title.rgb(x, y), black) << x << ',' << y;
            }
        }
    }
}

// The name: red capitals with a white outline inside x 64..363, y 124..225; two lines whose
// capitals (46 pixels with the outline, 44 of red) begin 55 pixels apart.
TEST_F(Title, NameFillsItsAreaInTwoLines) {
    int left = 640;
    int right = -1;
    int top = 480;
    int bottom = -1;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const Colour c = title.rgb(x, y);
            if (c.r > 0 && c != top_face) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    EXPECT_EQ(left, 64);
    EXPECT_EQ(right, 363);
    EXPECT_EQ(top, 124);
    EXPECT_EQ(bottom, 225);

    for (const int cap_top : {125, 180}) {
        int stems = 0;
        for (int x = 64; x <= 363; ++x) {
            bool stem = title.rgb(x, cap_top) == white && title.rgb(x, cap_top + 45) == white;
            for (int y = cap_top + 1; stem && y <= cap_top + 44; ++y) {
                stem = title.rgb(x, y) == red;
            }
            stems += stem ? 1 : 0;
        }
        EXPECT_GT(stems, 5) << "capitals starting at row " << cap_top;
    }
}

TEST_F(Title, ShadowDarkensOnlyTheFrontFace) {
    int shadowed = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (title.rgb(x, y) == shadow) {
                ++shadowed;
                ASSERT_TRUE(inside(front_face, x, y)) << x << ',' << y;
                ASSERT_TRUE(x >= 64 + 15 && x <= 363 + 15 && y >= 124 + 16 && y <= 225 + 16)
                    << x << ',' << y;
            }
        }
    }
    EXPECT_GT(shadowed, 1000);
    // Every fully red pixel of the name casts full shadow 15 right and 16 down: on the front
    // face, where the name does not cover it, that pixel is the darkened face colour.
    int cast = 0;
    for (int y = 124; y <= 225; ++y) {
        for (int x = 64; x <= 363; ++x) {
            const int sx = x + 15;
            const int sy = y + 16;
            if (title.rgb(x, y) == red && inside(front_face, sx, sy) && title.rgb(sx, sy).r == 0) {
                ASSERT_EQ(title.rgb(sx, sy), shadow) << sx << ',' << sy;
                ++cast;
            }
        }
    }
    EXPECT_GT(cast, 1000);
}

// The icon's 16 x 16 picture: S silver, L lime, G green, W white.
constexpr std::array<std::string_view, 16> icon_rows{
    "SSSSSSSSSSSSSSSL", "LLLLLLLLLLLLLLLG", "LLLLLLLLLLLLLLLG", "LLLLLLLLLLLLLLLG",
    "LLLLLWLLLLWLLLLG", "LLLLWWLLLWWLLLLG", "LLLWWWLLWLWLLLLG", "LLLLLWLLLLWLLLLG",
    "LLLLLWLLLLWLLLLG", "LLLLLWLLLLWLLLLG", "LLLLLWLLLLWLLLLG", "LLLLLLLLLLLLLLLG",
    "LLLLLLLLLLLLLLLG", "LLLLLLLLLLLLLLLG", "LLLLLLLLLLLLLLLG", "GGGGGGGGGGGGGGGG",
};

Colour icon_colour(char code) {
    switch (code) {
    case 'S':
        return {192, 192, 192};
    case 'L':
        return {0, 255, 0};
    case 'G':
        return {0, 128, 0};
    default:
        return white;
    }
}

TEST(Icon, RowsAndTransparencyInBothSizes) {
    for (const int size : {16, 32}) {
        SCOPED_TRACE(size);
        const LoadedPicture icon("icon" + std::to_string(size) + ".bmp");
        ASSERT_EQ(icon.width(), size);
        ASSERT_EQ(icon.height(), size);
        EXPECT_NE(icon.format().Amask, 0u) << "alpha must survive loading";
        const int inset = size == 16 ? 0 : 4;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const bool picture = x >= inset && x < inset + 16 && y >= inset && y < inset + 16;
                if (picture) {
                    const char code = icon_rows[static_cast<std::size_t>(y - inset)]
                                               [static_cast<std::size_t>(x - inset)];
                    EXPECT_EQ(icon.rgb(x, y), icon_colour(code)) << x << ',' << y;
                    EXPECT_EQ(icon.alpha(x, y), 255) << x << ',' << y;
                } else {
                    EXPECT_EQ(icon.alpha(x, y), 0) << x << ',' << y;
                }
            }
        }
    }
}

} // namespace
} // namespace tessarin::assets::testing

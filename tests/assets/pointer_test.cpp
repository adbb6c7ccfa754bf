#include "tests/assets/loaded_picture.h"

#include <gtest/gtest.h>

namespace tessarin::assets::testing {
namespace {

constexpr Colour lime{0, 255, 0};

bool on_ring(int x, int y) {
    return x < 4 || y < 4 || x > 55 || y > 55;
}

// The ring's 5-bit blue level in row y of each frame: 0 and 2 gradients (2 upside down),
// 1 flat yellow, 3 flat white. The gradient rises evenly from 3 to 31, neighbouring levels
// dithered: each row's level is the even rise rounded down or up.
TEST(Pointer, RingPerFrameAroundLimeCentre) {
    const LoadedPicture pointer = load_item("zeiger");
    ASSERT_EQ(pointer.width(), 240);
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        for (int y = 0; y < 60; ++y) {
            const int gradient_row = frame == 2 ? 59 - y : y;
            const double even = 3.0 + 28.0 * gradient_row / 59.0;
            const int row_blue = pointer.levels(frame * 60, y).b;
            for (int x = 0; x < 60; ++x) {
                const int px = frame * 60 + x;
                if (!on_ring(x, y)) {
                    ASSERT_EQ(pointer.rgb(px, y), lime) << x << ',' << y;
                    continue;
                }
                const Colour l = pointer.levels(px, y);
                ASSERT_EQ(l.r, 31);
                ASSERT_EQ(l.g, 31);
                ASSERT_EQ(l.b, row_blue) << "the same in every column, row " << y;
            }
            switch (frame) {
            case 1:
                EXPECT_EQ(pointer.rgb(frame * 60, y), (Colour{255, 255, 24}));
                break;
            case 3:
                EXPECT_EQ(pointer.rgb(frame * 60, y), (Colour{255, 255, 255}));
                break;
            default:
                EXPECT_GE(row_blue, static_cast<int>(even)) << y;
                EXPECT_LE(row_blue, static_cast<int>(even) + 1) << y;
            }
        }
    }
    EXPECT_EQ(pointer.rgb(0, 0), (Colour{255, 255, 24}));
    EXPECT_EQ(pointer.rgb(0, 59), (Colour{255, 255, 255}));
    EXPECT_EQ(pointer.rgb(120, 0), (Colour{255, 255, 255}));
    EXPECT_EQ(pointer.rgb(120, 59), (Colour{255, 255, 24}));
}

TEST(EmptyCell, EveryPixelIsTheKey) {
    const PictureEntry entry = entry_named("leer");
    const LoadedPicture empty(entry.file);
    for (int y = 0; y < empty.height(); ++y) {
        for (int x = 0; x < empty.width(); ++x) {
            const Colour c = empty.rgb(x, y);
            ASSERT_EQ(static_cast<std::uint32_t>(c.r | (c.g << 8) | (c.b << 16)), entry.key);
        }
    }
}

} // namespace
} // namespace tessarin::assets::testing

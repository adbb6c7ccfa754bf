#include "platform/text/font.h"

#include <gtest/gtest.h>

namespace tessarin::platform {
namespace {

TEST(FindFontFile, ArialResolvesToLiberationSans) {
    const FontFile regular = find_font_file("Arial", false);
    EXPECT_EQ(regular.family, "Liberation Sans");
    EXPECT_FALSE(regular.bold);
    EXPECT_EQ(regular.path.filename(), "LiberationSans-Regular.ttf");
    const FontFile bold = find_font_file("Arial", true);
    EXPECT_TRUE(bold.bold);
    EXPECT_EQ(bold.path.filename(), "LiberationSans-Bold.ttf");
}

TEST(FindFontFile, AMissingFamilyIsAnErrorNamingIt) {
    try {
        find_font_file("Tessarin Missing Face", true);
        FAIL() << "an unrelated fallback font was accepted";
    } catch (const FontError& error) {
        EXPECT_NE(std::string(error.what()).find("Tessarin Missing Face bold"), std::string::npos)
            << error.what();
    }
}

TEST(Font, CharacterHeightIsTheEmInPixels) {
    // Liberation Sans Bold digits are about 0.7 em high: 26 pixels at an em of 38.
    const Font font(FontSpec{"Arial", true, 38});
    int minx = 0;
    int maxx = 0;
    int miny = 0;
    int maxy = 0;
    int advance = 0;
    ASSERT_EQ(TTF_GlyphMetrics32(font.get(), '0', &minx, &maxx, &miny, &maxy, &advance), 0);
    EXPECT_NEAR(maxy - miny, 26, 1);
    EXPECT_EQ(advance, 21);
}

TEST(Font, BoundaryAtPicksTheNearestCharacterEdge) {
    const Font font(FontSpec{"Arial", false, 20});
    const std::string text = "WWW";
    const int w = font.text_width("W");
    EXPECT_EQ(font.boundary_at(text, -5), 0U);
    EXPECT_EQ(font.boundary_at(text, w / 2 - 2), 0U);
    EXPECT_EQ(font.boundary_at(text, w / 2 + 2), 1U);
    EXPECT_EQ(font.boundary_at(text, w + 1), 1U);
    EXPECT_EQ(font.boundary_at(text, 10 * w), 3U);
}

} // namespace
} // namespace tessarin::platform

#include "tests/assets/loaded_picture.h"

#include <array>
#include <gtest/gtest.h>
#include <string>

namespace tessarin::assets::testing {
namespace {

// Green tile bevel bands, outermost first (red tiles carry them with channels exchanged).
const std::array<Colour, 5> top_band{
    {{148, 255, 156}, {156, 255, 156}, {148, 255, 156}, {123, 255, 132}, {49, 255, 66}}};
const std::array<Colour, 5> left_band{
    {{49, 255, 57}, {57, 255, 66}, {57, 255, 74}, {57, 255, 74}, {24, 255, 41}}};
const std::array<Colour, 5> right_band{
    {{0, 66, 8}, {0, 66, 8}, {0, 82, 8}, {0, 140, 8}, {0, 222, 16}}};
const std::array<Colour, 5> bottom_band{
    {{0, 66, 8}, {0, 66, 8}, {0, 66, 8}, {0, 82, 8}, {0, 198, 16}}};

// (r, g, b) -> (g, r, r): a green tile's colour as the red tile shows it.
Colour exchanged(Colour c) {
    return {c.g, c.r, c.r};
}

struct TileColour {
    const char* sign;
    Colour face;
    Colour key;
    bool red;
};
const std::array<TileColour, 2> tile_colours{
    {{"", {0, 255, 16}, {181, 255, 189}, false}, {"-", {255, 0, 0}, {255, 181, 181}, true}}};

struct InkColumns {
    int number;
    int left;
    int right;
};
const std::array<InkColumns, 11> ink_columns{{{1, 21, 33},
                                              {2, 20, 37},
                                              {3, 20, 37},
                                              {4, 19, 38},
                                              {5, 20, 37},
                                              {6, 20, 37},
                                              {7, 20, 37},
                                              {8, 20, 37},
                                              {9, 20, 37},
                                              {10, 11, 47},
                                              {11, 11, 41}}};

bool on_face(int x, int y) {
    return x >= 5 && x <= 54 && y >= 5 && y <= 54;
}

Colour band_colour(const std::array<Colour, 5>& band, int depth, bool red) {
    const Colour c = band[static_cast<std::size_t>(depth)];
    return red ? exchanged(c) : c;
}

bool between(int v, int a, int b) {
    return v >= std::min(a, b) && v <= std::max(a, b);
}

TEST(Stones, BevelBandsAreFlatAndMitred) {
    for (const TileColour& colour : tile_colours) {
        for (int n = 1; n <= 11; ++n) {
            const std::string name = colour.sign + std::to_string(n);
            SCOPED_TRACE(name);
            const LoadedPicture tile = load_item(name);
            for (int d = 0; d < 5; ++d) {
                for (int i = 5; i <= 54; ++i) {
                    ASSERT_EQ(tile.rgb(i, d), band_colour(top_band, d, colour.red))
                        << i << ',' << d;
                    ASSERT_EQ(tile.rgb(d, i), band_colour(left_band, d, colour.red));
                    ASSERT_EQ(tile.rgb(59 - d, i), band_colour(right_band, d, colour.red));
                    ASSERT_EQ(tile.rgb(i, 59 - d), band_colour(bottom_band, d, colour.red));
                }
            }
            // Corner squares: each pixel off the diagonal belongs to the nearer edge's band.
            for (int a = 0; a < 5; ++a) {
                for (int b = 0; b < 5; ++b) {
                    if (a == b) {
                        continue;
                    }
                    const bool first = a < b; // nearer to the first-named edge
                    EXPECT_EQ(tile.rgb(b, a), first ? band_colour(top_band, a, colour.red)
                                                    : band_colour(left_band, b, colour.red));
                    EXPECT_EQ(tile.rgb(59 - b, a), first ? band_colour(top_band, a, colour.red)
                                                         : band_colour(right_band, b, colour.red));
                    EXPECT_EQ(tile.rgb(b, 59 - a), first ? band_colour(bottom_band, a, colour.red)
                                                         : band_colour(left_band, b, colour.red));
                    EXPECT_EQ(tile.rgb(59 - b, 59 - a),
                              first ? band_colour(bottom_band, a, colour.red)
                                    : band_colour(right_band, b, colour.red));
                }
                // The diagonals: top-left a highlight brighter than both bands, the others
                // shading between their two bands.
                const Colour highlight = tile.rgb(a, a);
                const Colour top = band_colour(top_band, a, colour.red);
                const Colour left = band_colour(left_band, a, colour.red);
                EXPECT_GT(highlight.r + highlight.g + highlight.b, top.r + top.g + top.b);
                EXPECT_GT(highlight.r + highlight.g + highlight.b, left.r + left.g + left.b);
                const Colour top_right = tile.rgb(59 - (4 - a), 4 - a);
                const Colour light = band_colour(top_band, 4 - a, colour.red);
                const Colour dark = band_colour(right_band, 4 - a, colour.red);
                EXPECT_TRUE(between(top_right.r, light.r, dark.r) &&
                            between(top_right.g, light.g, dark.g) &&
                            between(top_right.b, light.b, dark.b))
                    << top_right;
            }
            EXPECT_EQ(tile.rgb(0, 0), colour.key) << "the top-left pixel is the stored key";
            const Colour brightest{189, 255, 198};
            EXPECT_EQ(tile.rgb(1, 1), colour.red ? exchanged(brightest) : brightest);
        }
    }
}

TEST(Stones, RedTileIsGreenTileWithChannelsExchanged) {
    for (int n = 1; n <= 11; ++n) {
        SCOPED_TRACE(n);
        const LoadedPicture green = load_item(std::to_string(n));
        const LoadedPicture red = load_item("-" + std::to_string(n));
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 60; ++x) {
                const Colour g = green.levels(x, y);
                ASSERT_EQ(red.levels(x, y), (Colour{g.g, g.r, g.r})) << x << ',' << y;
            }
        }
    }
}

// The number: white ink on rows 16..41 and the listed columns, blending into the face; the
// face is flat everywhere else.
TEST(Stones, NumbersInkExactlyTheirRowsAndColumns) {
    for (const TileColour& colour : tile_colours) {
        for (const InkColumns& want : ink_columns) {
            const std::string name = colour.sign + std::to_string(want.number);
            SCOPED_TRACE(name);
            const LoadedPicture tile = load_item(name);
            int top = 60;
            int bottom = -1;
            int left = 60;
            int right = -1;
            int white = 0;
            for (int y = 5; y <= 54; ++y) {
                for (int x = 5; x <= 54; ++x) {
                    const Colour c = tile.rgb(x, y);
                    if (c == colour.face) {
                        continue;
                    }
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                    white += c == Colour{255, 255, 255} ? 1 : 0;
                    // On the line from the face colour to white.
                    ASSERT_TRUE(colour.red ? (c.r == 255 && c.g == c.b)
                                           : (c.g == 255 && c.r <= c.b))
                        << c << " at " << x << ',' << y;
                }
            }
            EXPECT_EQ(top, 16);
            EXPECT_EQ(bottom, 41);
            EXPECT_EQ(left, want.left);
            EXPECT_EQ(right, want.right);
            EXPECT_GT(white, 60);
        }
    }
}

TEST(Stones, TilesOfOneColourDifferOnlyOnTheFace) {
    for (const TileColour& colour : tile_colours) {
        const LoadedPicture first = load_item(std::string(colour.sign) + "1");
        for (int n = 2; n <= 11; ++n) {
            const LoadedPicture other = load_item(colour.sign + std::to_string(n));
            for (int y = 0; y < 60; ++y) {
                for (int x = 0; x < 60; ++x) {
                    if (!on_face(x, y)) {
                        ASSERT_EQ(other.rgb(x, y), first.rgb(x, y)) << n << ' ' << x << ',' << y;
                    }
                }
            }
        }
    }
}

// Figures are bold: the stem of a "1" is 4 to 5 pixels wide, anti-aliased edges counted by
// their share of white.
TEST(Stones, FigureStemsAreFourToFivePixelsWide) {
    struct Stem {
        const char* name;
        int from;
        int to;
    };
    for (const Stem stem : {Stem{"1", 20, 34}, Stem{"11", 5, 26}, Stem{"-1", 20, 34}}) {
        const std::string name = stem.name;
        SCOPED_TRACE(name);
        const LoadedPicture tile = load_item(name);
        for (int y : {28, 32, 35}) {
            double width = 0.0;
            for (int x = stem.from; x <= stem.to; ++x) {
                const Colour l = tile.levels(x, y);
                width += (name[0] == '-' ? l.g : l.r) / 31.0;
            }
            EXPECT_GE(width, 3.5) << y;
            EXPECT_LE(width, 5.5) << y;
        }
    }
}

} // namespace
} // namespace tessarin::assets::testing

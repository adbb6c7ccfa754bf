/*
 * Checks labels at two levels: layout_label() as pure arithmetic on rectangles, and Label itself
 * by drawing on a small surface and reading the pixels back. The drawing tests start from a
 * surface filled with a sentinel colour, so a pixel that still has it was not touched by the
 * label. Ink positions are measured against the label's background colour and compared with
 * tolerances, because glyphs have side gaps of their own. Texts range from empty through broken
 * UTF-8 to thousands of characters, since a label must cope with whatever a name contains.
 */
#include "platform/controls/label.h"
#include "platform/text/utf8.h"
#include "tests/platform/support/surface_test_util.h"
#include "tests/platform/support/world_names.h"

#include <gtest/gtest.h>

namespace tessarin::platform {
namespace {

using namespace testing;

constexpr SDL_Color black{0, 0, 0, 255};
constexpr SDL_Color silver{192, 192, 192, 255};

TEST(LayoutLabel, PlacesTheLineByAlignmentInsideTheBorder) {
    const SDL_Rect rect{612, 70, 120, 40};
    struct Case {
        LabelBorder border;
        Align align;
        VerticalAlign vertical;
        SDL_Point text;
    };
    // The text is taken as 50 by 22. Without a border, centring gives (120 - 50) / 2 = 35 and (40
    // - 22) / 2 = 9. A sunken border takes 2 pixels on each side, leaving 116 by 36 from (614,
    // 72), so centring gives (116 - 50) / 2 = 33 and the bottom position is 72 + 36 - 22 = 86.
    const Case cases[] = {
        {LabelBorder::none, Align::left, VerticalAlign::top, {612, 70}},
        {LabelBorder::none, Align::right, VerticalAlign::top, {612 + 120 - 50, 70}},
        {LabelBorder::none, Align::center, VerticalAlign::middle, {612 + 35, 70 + 9}},
        {LabelBorder::sunken, Align::left, VerticalAlign::top, {614, 72}},
        {LabelBorder::sunken, Align::center, VerticalAlign::top, {614 + 33, 72}},
        {LabelBorder::sunken, Align::right, VerticalAlign::bottom, {614 + 116 - 50, 72 + 36 - 22}},
    };
    for (const Case& c : cases) {
        const LabelLayout layout = layout_label(rect, c.border, c.align, c.vertical, 50, 22);
        EXPECT_EQ(layout.text.x, c.text.x);
        EXPECT_EQ(layout.text.y, c.text.y);
    }
    // The text size is 0 because only the inner area is of interest: 120 - 4 = 116 wide and 40 - 4
    // = 36 high.
    const LabelLayout framed =
        layout_label(rect, LabelBorder::sunken, Align::left, VerticalAlign::top, 0, 0);
    EXPECT_EQ(framed.inner.x, 614);
    EXPECT_EQ(framed.inner.w, 116);
    EXPECT_EQ(framed.inner.h, 36);
    // Text wider than the label starts left of it when centred or right-aligned.
    EXPECT_LT(
        layout_label(rect, LabelBorder::none, Align::right, VerticalAlign::top, 500, 22).text.x,
        rect.x);
}

// The members initialise in the order they are declared: the fonts come out of the cache and the
// sentinel is mapped for the target's pixel format, so fonts and target have to stay above their
// users.
class LabelDrawing : public ::testing::Test {
protected:
    FontCache fonts;
    std::shared_ptr<const Font> bold19 = fonts.get({"Arial", true, 19});
    std::shared_ptr<const Font> regular16 = fonts.get({"Arial", false, 16});
    SurfaceHandle target = make_surface(200, 120);
    // Magenta, a colour that neither the label style below nor the greys of the bevel use.
    Uint32 sentinel = SDL_MapRGB(target->format, 255, 0, 255);

    void SetUp() override { SDL_FillRect(target.get(), nullptr, sentinel); }

    // Silver on black for each test; tests that look for ink rely on this black background.
    LabelStyle style(Align align, LabelBorder border, std::shared_ptr<const Font> font) const {
        LabelStyle s;
        s.font = std::move(font);
        s.text_colour = silver;
        s.background = black;
        s.align = align;
        s.border = border;
        return s;
    }
};

TEST_F(LabelDrawing, NeverDrawsOutsideItsRectangleWhateverTheText) {
    std::string long_text;
    for (int i = 0; i < 10000; ++i) {
        long_text += static_cast<char>('a' + i % 26);
    }
    // Besides ordinary names these include bytes that are not valid UTF-8 and a nul in the middle.
    // The nul text is built with its length of 10, because a plain literal would end at the nul.
    const std::string texts[] = {
        "", "Spieler 1", "-11", long_text,
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", // Hebrew,
                                                                             // Arabic
        "\xF0\x9F\x98\x80\xF0\x9F\x8E\xB2 \xE4\xBD\xA0\xE5\xA5\xBD "
        "\xE0\xA4\xA8\xE0\xA4\xAE", // emoji, CJK, Devanagari
        "bad \xFF\xC0\xAF\xED\xA0\x80 bytes", std::string("nul\0inside", 10),
        "e\xCC\x81\xCC\x81\xCC\x81\xCC\x81\xCC\x81", // a pile of combining marks
    };
    const SDL_Rect rect{40, 30, 120, 40};
    for (const Align align : {Align::left, Align::center, Align::right}) {
        for (const LabelBorder border : {LabelBorder::none, LabelBorder::sunken}) {
            for (const std::string& text : texts) {
                // Refilled for each text, so that paint from the previous label cannot hide or
                // cause a failure.
                SDL_FillRect(target.get(), nullptr, sentinel);
                Label label(rect, text, style(align, border, bold19));
                label.draw(*target);
                EXPECT_EQ(changed_outside(*target, rect, sentinel), 0)
                    << "text of " << text.size() << " bytes";
                // Guards against passing by drawing nothing: this point, 3 rows above the bottom
                // edge, must be painted even when the text is empty.
                EXPECT_NE(pixel(*target, rect.x + rect.w / 2, rect.y + rect.h - 3), sentinel);
            }
        }
    }
}

TEST_F(LabelDrawing, SunkenBorderIsABlackLineThenALoweredBevel) {
    // Covers columns 10 to 129 and rows 10 to 49. The black line lies on those, the bevel one
    // pixel further in (11, 128 and 48), and the background starts at 12.
    const SDL_Rect rect{10, 10, 120, 40};
    Label label(rect, "0", style(Align::center, LabelBorder::sunken, bold19));
    label.draw(*target);
    auto rgb = [&](int x, int y) {
        const SDL_Color c = colour_at(*target, x, y);
        return std::tuple(c.r, c.g, c.b);
    };
    using RGB = std::tuple<Uint8, Uint8, Uint8>;
    const RGB dark{105, 105, 105};
    const RGB light{227, 227, 227};
    // Black serves twice: it is the outer line and also the style's background inside the bevel.
    const RGB none{0, 0, 0};
    EXPECT_EQ(rgb(10, 10), none);
    EXPECT_EQ(rgb(129, 49), none);
    EXPECT_EQ(rgb(60, 10), none);
    EXPECT_EQ(rgb(11, 30), dark);   // left bevel
    EXPECT_EQ(rgb(60, 11), dark);   // top bevel
    EXPECT_EQ(rgb(128, 30), light); // right bevel
    EXPECT_EQ(rgb(60, 48), light);  // bottom bevel
    EXPECT_EQ(rgb(12, 47), none);   // background inside
}

TEST_F(LabelDrawing, AlignmentPutsTheInkAtTheLeftCentreOrRight) {
    const SDL_Rect rect{20, 20, 120, 40};
    const Uint32 background = SDL_MapRGB(target->format, 0, 0, 0);
    // The rectangle less the 2 pixels of sunken border on each side. The bevel has to be left out,
    // or its grey would count as ink.
    const SDL_Rect inner{22, 22, 116, 36};
    std::string many_names; // far wider than a label: only the part that shows is drawn
    // size() counts bytes, not characters; whole names are appended, so no character is cut.
    while (many_names.size() < 6000) {
        many_names += tokyo + muhammad + eleni + grin + dmitri;
    }
    for (const std::string& text :
         {std::string("1"), std::string(5000, 'W'), tokyo, muhammad, grin + eleni, many_names}) {
        // The three labels are drawn over each other without a refill, so the measurements rely on
        // each draw covering the ink before it.
        Label left(rect, text, style(Align::left, LabelBorder::sunken, bold19));
        left.draw(*target);
        const InkSpan l = ink_columns(*target, inner, background);
        EXPECT_LE(l.first, inner.x + 3) << text.substr(0, 40);

        Label right(rect, text, style(Align::right, LabelBorder::sunken, bold19));
        right.draw(*target);
        const InkSpan r = ink_columns(*target, inner, background);
        // The last inner column is 22 + 116 - 1 = 137, and the ink must reach at least 134. For
        // overlong text this means its end is what shows.
        EXPECT_GE(r.last, inner.x + inner.w - 4) << text.substr(0, 40);

        Label centre(rect, text, style(Align::center, LabelBorder::sunken, bold19));
        centre.draw(*target);
        const InkSpan c = ink_columns(*target, inner, background);
        // Both gaps count empty columns. Ink from column 76 to 83, for example, leaves 76 - 22 =
        // 54 on the left and 137 - 83 = 54 on the right. Text wider than the label must fill both
        // sides about equally.
        const int left_gap = c.first - inner.x;
        const int right_gap = inner.x + inner.w - 1 - c.last;
        EXPECT_NEAR(left_gap, right_gap, 3) << text.substr(0, 40);
    }
}

// Each character of the names shows a glyph of its own; only a character no installed face has
// shows the font's box.
TEST_F(LabelDrawing, NamesInAnyScriptShowTheirGlyphsAndNoBox) {
    const SDL_Rect rect{20, 20, 60, 40};
    // Returns the label's pixels row by row, so two texts can be compared as pictures. The refill
    // and the fixed rectangle make equal drawings give equal vectors.
    auto drawn = [&](const std::string& text) {
        SDL_FillRect(target.get(), nullptr, sentinel);
        Label label(rect, text, style(Align::center, LabelBorder::none, bold19));
        label.draw(*target);
        std::vector<Uint32> pixels;
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
            for (int x = rect.x; x < rect.x + rect.w; ++x) {
                pixels.push_back(pixel(*target, x, y));
            }
        }
        return pixels;
    };
    const std::vector<Uint32> box = drawn(unassigned);
    // If the box for an unassigned character looked like a blank, the comparisons below would
    // prove nothing.
    ASSERT_NE(box, drawn(" "));
    for (const std::string& name : {tokyo, eleni, dmitri, muhammad, grin}) {
        for (std::size_t pos = 0; pos < name.size();) {
            // Steps by whole UTF-8 characters, since a single byte of a longer sequence would not
            // name a glyph. The loop ends only because each boundary lies beyond pos.
            const std::size_t next = utf8::next_boundary(name, pos);
            const std::string character = name.substr(pos, next - pos);
            EXPECT_NE(drawn(character), box) << character << " drawn as the box";
            pos = next;
        }
    }
}

TEST_F(LabelDrawing, ChangesShowAtTheNextDrawAndAnUnchangedLabelDrawsTheSame) {
    const SDL_Rect rect{0, 0, 41, 22};
    Label label(rect, "1", style(Align::right, LabelBorder::none, regular16));
    label.draw(*target);
    const auto before = ink_columns(*target, rect, SDL_MapRGB(target->format, 0, 0, 0));
    // Drawing again over the first result must leave the ink's left edge where it was.
    label.draw(*target);
    EXPECT_EQ(ink_columns(*target, rect, SDL_MapRGB(target->format, 0, 0, 0)).first, before.first);
    label.set_text("-10");
    label.draw(*target);
    // "-10" is wider than "1", and with right alignment the extra width grows to the left, so the
    // first ink column moves to a smaller x.
    EXPECT_LT(ink_columns(*target, rect, SDL_MapRGB(target->format, 0, 0, 0)).first, before.first);

    label.set_text_colour(SDL_Color{255, 0, 0, 255});
    label.draw(*target);
    bool red = false;
    for (int x = 0; x < rect.w; ++x) {
        for (int y = 0; y < rect.h; ++y) {
            const SDL_Color c = colour_at(*target, x, y);
            // Looks for pure red, found where a glyph covers a pixel fully; smoothed edges mix
            // with the black background and do not count.
            red = red || (c.r == 255 && c.g == 0 && c.b == 0);
        }
    }
    EXPECT_TRUE(red);
}

TEST_F(LabelDrawing, PreferredSizeHoldsTheTextAndTheBorder) {
    // The rectangle of 1 by 1 shows that the preferred size comes from the text and font and not
    // from the current size.
    Label plain({0, 0, 1, 1}, "Gewonnen", style(Align::left, LabelBorder::none, regular16));
    Label framed({0, 0, 1, 1}, "Gewonnen", style(Align::left, LabelBorder::sunken, regular16));
    const SDL_Point size = plain.preferred_size();
    EXPECT_EQ(size.x, regular16->text_width("Gewonnen"));
    EXPECT_EQ(size.y, regular16->line_height());
    // Two pixels of border on each side make 4.
    EXPECT_EQ(framed.preferred_size().x, size.x + 4);
    plain.resize(size.x, size.y);
    plain.draw(*target);
    const InkSpan ink = ink_columns(*target, plain.rect(), SDL_MapRGB(target->format, 0, 0, 0));
    EXPECT_GE(ink.last, size.x - 3); // the last letter reaches the right edge
}

TEST_F(LabelDrawing, HiddenLabelsDrawNothing) {
    Label label({0, 0, 50, 20}, "x", style(Align::left, LabelBorder::none, regular16));
    label.set_visible(false);
    label.draw(*target);
    // An empty rectangle has no inside, so this counts changes on the whole surface.
    EXPECT_EQ(changed_outside(*target, {0, 0, 0, 0}, sentinel), 0);
}

} // namespace
} // namespace tessarin::platform

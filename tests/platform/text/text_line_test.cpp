#include "platform/text/bidi.h"
#include "platform/text/font.h"
#include "platform/text/font_faces.h"
#include "platform/text/text_line.h"
#include "platform/text/utf8.h"
#include "tests/platform/support/world_names.h"
#ifdef _WIN32
#include "platform/text/font_locator_windows.h"
#elif defined(__EMSCRIPTEN__)
#include "platform/text/font_locator_web.h"
#endif

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tessarin::platform {
namespace {

using namespace testing;

std::vector<std::size_t> boundaries(std::string_view text) {
    std::vector<std::size_t> result{0};
    for (std::size_t pos = 0; pos < text.size();) {
        pos = utf8::next_boundary(text, pos);
        result.push_back(pos);
    }
    return result;
}

// Columns of the surface [x, x + w) that hold any ink.
bool has_ink(const SDL_Surface& surface, int x, int w) {
    SDL_Surface* copy =
        SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(&surface), SDL_PIXELFORMAT_ARGB8888, 0);
    bool ink = false;
    for (int y = 0; y < copy->h && !ink; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(copy->pixels) +
                                                          y * copy->pitch);
        for (int c = std::max(0, x); c < std::min(copy->w, x + w) && !ink; ++c) {
            ink = (row[c] >> 24U) != 0;
        }
    }
    SDL_FreeSurface(copy);
    return ink;
}

// The alpha of every pixel, to compare two renderings.
std::vector<Uint8> coverage(const SDL_Surface& surface) {
    SDL_Surface* copy =
        SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(&surface), SDL_PIXELFORMAT_ARGB8888, 0);
    std::vector<Uint8> result;
    for (int y = 0; y < copy->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(copy->pixels) +
                                                          y * copy->pitch);
        for (int x = 0; x < copy->w; ++x) {
            result.push_back(static_cast<Uint8>(row[x] >> 24U));
        }
    }
    SDL_FreeSurface(copy);
    return result;
}

TEST(Bidi, RightToLeftRunsTakeTheNeutralsBetweenTheirLetters) {
    using bidi::Direction;
    EXPECT_EQ(bidi::direction_of('a'), Direction::left_to_right);
    EXPECT_EQ(bidi::direction_of('7'), Direction::left_to_right);
    EXPECT_EQ(bidi::direction_of(0x6771), Direction::left_to_right); // kanji
    EXPECT_EQ(bidi::direction_of(' '), Direction::neutral);
    EXPECT_EQ(bidi::direction_of('-'), Direction::neutral);
    EXPECT_EQ(bidi::direction_of(0x0645), Direction::right_to_left); // Arabic meem
    EXPECT_EQ(bidi::direction_of(0x05D0), Direction::right_to_left); // Hebrew alef
    EXPECT_STREQ(bidi::script_of(0x0645), "Arab");
    EXPECT_STREQ(bidi::script_of(0x05D0), "Hebr");
    EXPECT_STREQ(bidi::script_of('a'), "Zzzz");

    const Direction L = Direction::left_to_right;
    const Direction R = Direction::right_to_left;
    const Direction N = Direction::neutral;
    struct Case {
        std::vector<Direction> directions;
        std::vector<bool> levels;
    };
    const Case cases[] = {
        {{}, {}},
        {{L, N, L}, {false, false, false}},
        {{R, R, R}, {true, true, true}},
        // Spaces inside an Arabic name stay with it, the ones at its ends do not.
        {{L, N, R, N, N, R, N, L}, {false, false, true, true, true, true, false, false}},
        {{N, R, N}, {false, true, false}},
        // A left-to-right letter (or digit) ends the run.
        {{R, N, L, N, R}, {true, false, false, false, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bidi::right_to_left_levels(c.directions), c.levels);
    }
}

// A fallback that offers the given files for every character in its list and counts
// how often it is asked.
class ListedFallback : public FontFallback {
public:
    ListedFallback(std::vector<FallbackFace> faces, std::u32string characters, int& asked)
        : faces_(std::move(faces)), characters_(std::move(characters)), asked_(asked) {}
    std::vector<FallbackFace> faces_for(char32_t character) override {
        ++asked_;
        return characters_.find(character) == std::u32string::npos ? std::vector<FallbackFace>{}
                                                                   : faces_;
    }

private:
    std::vector<FallbackFace> faces_;
    std::u32string characters_;
    int& asked_;
};

TEST(FontFaces, AsksTheSystemOncePerMissingCharacterAndSkipsFacesThatDoNotOpen) {
    const Font main(FontSpec{"Arial", false, 16});
#ifdef _WIN32
    // The Windows test set-up installs it in the Wine profile's fonts folder.
    const FontFile dejavu{system_fonts_folder() / "DejaVuSans.ttf", "DejaVu Sans", false};
#elif defined(__EMSCRIPTEN__)
    // One of the faces the site brings, in the tests' data folder as if fetched.
    const FontFile dejavu{program_data_folder() / "fonts" / "DejaVuSans.ttf", "DejaVu Sans", false};
#else
    const FontFile dejavu = find_any_font_file("DejaVu Sans", false);
#endif
    ASSERT_EQ(dejavu.family, "DejaVu Sans") << "package fonts-dejavu-core";
    int asked = 0;
    FontFaces faces(
        main.get(), 16, false,
        std::make_unique<ListedFallback>(
            std::vector<FallbackFace>{{"/nonexistent/font.ttf", 0, false}, {dejavu.path, 0, false}},
            U"\u0645\u062D\u062F\U0001F600", asked));
    // The joiner and the variation selector go with the emoji, unasked.
    const std::string text =
        "Ali " + muhammad + grin + "\xE2\x80\x8D" + grin + "\xEF\xB8\x8F" + unassigned;
    TextLine first(faces, text);
    EXPECT_EQ(asked, 5); // meem, hah, dal, the emoji, U+0378; never the Latin letters
    TextLine again(faces, text + text);
    EXPECT_EQ(asked, 5);

    EXPECT_EQ(faces.face_for('A'), 0);
    const int arabic = faces.face_for(0x0645);
    EXPECT_GT(arabic, 0);
    EXPECT_TRUE(faces.has_glyph(arabic, 0x0645));
    EXPECT_EQ(faces.face_for(0x1F600), arabic); // the same file is opened once
    EXPECT_EQ(faces.face_for(0x0378), 0);       // nobody has it: the font's own box
}

TEST(FontFaces, WithoutAnySystemLookupMissingCharactersShowAsBoxes) {
    const Font main(FontSpec{"Arial", false, 16});
    FontFaces faces(main.get(), 16, false, nullptr);
    const TextLine line(faces, "a" + tokyo + "b");
    EXPECT_GT(line.width(), main.text_width("ab"));
    const RenderedText drawn = line.render(SDL_Color{0, 0, 0, 255});
    ASSERT_TRUE(drawn.surface);
    const std::vector<TextSpan> box = line.spans(1, 4);
    ASSERT_EQ(box.size(), 1U);
    EXPECT_TRUE(has_ink(*drawn.surface, box[0].x, box[0].width));
}

TEST(Font, JoinersAndVariationSelectorsTakeNoRoomAndShowNoBox) {
    const Font font(FontSpec{"Arial", false, 16});
    const std::string joiner = "\xE2\x80\x8D";
    const std::string selector = "\xEF\xB8\x8F";
    EXPECT_EQ(font.text_width("a" + joiner + "b"), font.text_width("ab"));
    EXPECT_EQ(font.text_width("a" + selector + "b"), font.text_width("ab"));
    EXPECT_EQ(font.text_width(grin + selector), font.text_width(grin));
    EXPECT_EQ(font.text_width(tokyo + joiner + tokyo), font.text_width(tokyo + tokyo));
}

class NamesInAnyScript : public ::testing::TestWithParam<int> {
protected:
    Font font{FontSpec{"Arial", GetParam() > 16, GetParam()}};
};

TEST_P(NamesInAnyScript, EveryCharacterIsDrawnAndNoneAsABoxWhereAFontHasIt) {
    const SurfaceHandle box = font.render(unassigned, SDL_Color{0, 0, 0, 255});
    ASSERT_TRUE(box);
    const std::vector<Uint8> box_look = coverage(*box);
    for (const std::string& name : {std::string(tokyo), std::string(eleni), std::string(dmitri),
                                    std::string(muhammad), std::string(grin), mixed_names()}) {
        SCOPED_TRACE(name);
        const SurfaceHandle drawn = font.render(name, SDL_Color{0, 0, 0, 255});
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->h, font.line_height());
        EXPECT_NEAR(drawn->w, font.text_width(name), 2);
        const std::vector<std::size_t> edges = boundaries(name);
        for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
            const std::string_view character =
                std::string_view(name).substr(edges[i], edges[i + 1] - edges[i]);
            if (character == " ") {
                continue;
            }
            SCOPED_TRACE(std::string(character));
            const std::vector<TextSpan> spans = font.spans(name, edges[i], edges[i + 1]);
            ASSERT_EQ(spans.size(), 1U);
            EXPECT_GT(spans[0].width, 0);
            EXPECT_TRUE(has_ink(*drawn, spans[0].x, spans[0].width));
            const SurfaceHandle alone = font.render(character, SDL_Color{0, 0, 0, 255});
            ASSERT_TRUE(alone);
            EXPECT_NE(coverage(*alone), box_look) << "drawn as the missing-glyph box";
        }
    }
}

// Shaped, the letters of an Arabic name take their joining forms: its ink runs on without a
// gap from the first letter to the last (letters left in their lone forms stand apart).
TEST_P(NamesInAnyScript, ArabicLettersJoin) {
    const SurfaceHandle drawn = font.render(muhammad, SDL_Color{0, 0, 0, 255});
    ASSERT_TRUE(drawn);
    int first = -1;
    int last = -1;
    for (int x = 0; x < drawn->w; ++x) {
        if (has_ink(*drawn, x, 1)) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    ASSERT_GE(first, 0);
    int gaps = 0;
    for (int x = first; x <= last; ++x) {
        gaps += has_ink(*drawn, x, 1) ? 0 : 1;
    }
    EXPECT_EQ(gaps, 0) << "empty columns between the letters";
}

TEST_P(NamesInAnyScript, CaretsAndClicksAgreeWithTheDrawnWidths) {
    for (const std::string& name : {tokyo, eleni, dmitri, grin}) {
        SCOPED_TRACE(name);
        const std::vector<std::size_t> edges = boundaries(name);
        int previous = -1;
        for (const std::size_t offset : edges) {
            const int x = font.caret_x(name, offset);
            EXPECT_GT(x, previous);
            EXPECT_EQ(font.boundary_at(name, x), offset);
            previous = x;
        }
        EXPECT_EQ(previous, font.text_width(name));
    }
    // Right to left: the first letter shows at the right, the caret moves leftwards.
    const std::vector<std::size_t> edges = boundaries(muhammad);
    int previous = font.text_width(muhammad) + 1;
    for (const std::size_t offset : edges) {
        const int x = font.caret_x(muhammad, offset);
        EXPECT_LT(x, previous);
        EXPECT_EQ(font.boundary_at(muhammad, x), offset);
        previous = x;
    }
    EXPECT_EQ(font.caret_x(muhammad, 0), font.text_width(muhammad));
    EXPECT_EQ(previous, 0);
}

TEST_P(NamesInAnyScript, AnArabicNameInsideALatinLineShowsRightToLeftInItsPlace) {
    const std::string line = mixed_names();
    const std::size_t meem = 4; // "Ali " first
    const std::size_t dal = meem + 6;
    const TextSpan ali = font.spans(line, 0, 3).at(0);
    const TextSpan first = font.spans(line, meem, meem + 2).at(0);
    const TextSpan last = font.spans(line, dal, dal + 2).at(0);
    const TextSpan kanji = font.spans(line, dal + 3, dal + 6).at(0);
    EXPECT_LT(ali.x, last.x);
    EXPECT_LT(last.x, first.x); // the name's last letter at its left
    EXPECT_LT(first.x, kanji.x);
    // Selecting "Ali " and the name's first letter covers two pieces with the rest of the
    // name between them.
    const std::vector<TextSpan> selected = font.spans(line, 0, meem + 2);
    ASSERT_EQ(selected.size(), 2U);
    EXPECT_EQ(selected[0].x, ali.x);
    EXPECT_EQ(selected[1].x, first.x);
    EXPECT_GT(selected[1].x, selected[0].x + selected[0].width);
    // The caret after the last character stands at the line's right end.
    EXPECT_EQ(font.caret_x(line, line.size()), font.text_width(line));
    for (const std::size_t offset : boundaries(line)) {
        const int x = font.caret_x(line, offset);
        EXPECT_GE(x, 0);
        EXPECT_LE(x, font.text_width(line));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, NamesInAnyScript, ::testing::Values(13, 19),
                         [](const auto& size) { return "em" + std::to_string(size.param); });

} // namespace
} // namespace tessarin::platform

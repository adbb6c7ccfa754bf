#include "platform/text/font_face_list_web.h"
#include "platform/text/font_fallback.h"
#include "platform/text/font_locator_web.h"

#include <gtest/gtest.h>
#include <sstream>

namespace tessarin::platform {
namespace {

std::vector<ListedFace> parsed(const std::string& text) {
    std::istringstream in(text);
    return parse_face_list(in);
}

TEST(WebFaceList, ReadsFacesWithTheirCharactersAndLeavesOutLinesItCannotRead) {
    const std::vector<ListedFace> faces = parsed("# a comment\n"
                                                 "Sans.ttf 0 0 20-7e a0 621-63A 1f600-1f64f\n"
                                                 "\n"
                                                 "Hei.ttc 1 1 4e00-9fff\n"
                                                 "../Evil.ttf 0 0 20-7e\n"
                                                 "Folder/Evil.ttf 0 0 20-7e\n"
                                                 "Reversed.ttf 0 0 7e-20\n"
                                                 "Unsorted.ttf 0 0 a0 20-7e\n"
                                                 "Beyond.ttf 0 0 110000\n"
                                                 "Words.ttf 0 0 20-7e latin\n"
                                                 "Short.ttf 0\n"
                                                 "Empty.ttf 0 0\n");
    ASSERT_EQ(faces.size(), 3U);
    EXPECT_EQ(faces[0].file, "Sans.ttf");
    EXPECT_FALSE(faces[0].bold);
    EXPECT_EQ(faces[1].file, "Hei.ttc");
    EXPECT_EQ(faces[1].index, 1);
    EXPECT_TRUE(faces[1].bold);
    EXPECT_EQ(faces[2].file, "Empty.ttf");

    struct Case {
        char32_t character;
        bool has;
    };
    for (const Case c : {Case{0x1F, false}, Case{0x20, true}, Case{0x7E, true}, Case{0x7F, false},
                         Case{0xA0, true}, Case{0xA1, false}, Case{0x0621, true},
                         Case{0x063A, true}, Case{0x1F642, true}, Case{0x1F650, false}}) {
        EXPECT_EQ(faces[0].has(c.character), c.has) << std::hex << c.character;
    }
    EXPECT_FALSE(faces[2].has(0x20));
}

TEST(WebFaceList, FacesOfTheWantedWeightComeFirstThenTheListsOrder) {
    const std::vector<ListedFace> faces = parsed("Sans.ttf 0 0 20-7e 621-64a\n"
                                                 "Sans-Bold.ttf 0 1 20-7e 621-64a\n"
                                                 "Hei.ttc 0 0 20-7e 4e00-9fff\n"
                                                 "Other-Bold.ttf 0 1 20-7e\n");
    auto files = [&](char32_t character, bool bold, std::size_t most) {
        std::vector<std::string> names;
        for (const ListedFace* face : faces_with(faces, character, bold, most)) {
            names.push_back(face->file);
        }
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(files(0x0645, false, 3), (Names{"Sans.ttf", "Sans-Bold.ttf"}));
    EXPECT_EQ(files(0x0645, true, 3), (Names{"Sans-Bold.ttf", "Sans.ttf"}));
    EXPECT_EQ(files(0x6771, true, 3), (Names{"Hei.ttc"}));
    EXPECT_EQ(files('A', true, 3), (Names{"Sans-Bold.ttf", "Other-Bold.ttf", "Sans.ttf"}));
    EXPECT_EQ(files('A', false, 2), (Names{"Sans.ttf", "Hei.ttc"}));
    EXPECT_EQ(files(0x0378, false, 3), Names{});
}

// The tests' data folder holds the faces the site brings, as if fetched, and their list.
TEST(WebFontFallback, OffersTheSitesFacesThatHaveTheCharacter) {
    const std::filesystem::path fonts = program_data_folder() / "fonts";
    const std::unique_ptr<FontFallback> regular = make_font_fallback("Arial", false);
    const std::unique_ptr<FontFallback> bold = make_font_fallback("Arial", true);

    const std::vector<FallbackFace> arabic = bold->faces_for(0x0645);
    ASSERT_EQ(arabic.size(), 2U);
    EXPECT_EQ(arabic[0].path, fonts / "DejaVuSans-Bold.ttf");
    EXPECT_TRUE(arabic[0].bold);
    EXPECT_EQ(arabic[1].path, fonts / "DejaVuSans.ttf");
    EXPECT_FALSE(arabic[1].bold);

    const std::vector<FallbackFace> kanji = regular->faces_for(0x6771);
    ASSERT_FALSE(kanji.empty());
    EXPECT_EQ(kanji[0].path, fonts / "wqy-microhei.ttc");
    EXPECT_EQ(kanji[0].index, 0);
    // DejaVu Sans has some emoji; the emoji face has the others.
    const std::vector<FallbackFace> grin = regular->faces_for(0x1F600);
    ASSERT_FALSE(grin.empty());
    EXPECT_EQ(grin[0].path, fonts / "DejaVuSans.ttf");
    const std::vector<FallbackFace> smile = regular->faces_for(0x1F642);
    ASSERT_FALSE(smile.empty());
    EXPECT_EQ(smile[0].path, fonts / "Symbola_hint.ttf");
    EXPECT_TRUE(regular->faces_for(0x0378).empty());
}

} // namespace
} // namespace tessarin::platform

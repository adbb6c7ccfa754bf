#include "platform/text/font_coverage_windows.h"
#include "platform/text/font_fallback_windows.h"
#include "platform/text/font_locator_windows.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace tessarin::platform {
namespace {

namespace fs = std::filesystem;

// The test faces the Windows test set-up copies into the Wine profile's fonts folder
// (scripts/windows/wine-run.sh).
fs::path test_face(const char* name) {
    const fs::path file = system_fonts_folder() / name;
    EXPECT_TRUE(fs::is_regular_file(file)) << file << " (copied there by the test set-up)";
    return file;
}

TEST(FontLinks, EntriesNameAFileAndTheFaceInIt) {
    const fs::path fonts = L"C:\\Windows\\Fonts";
    struct Case {
        std::wstring_view entry;
        std::optional<LinkedFace> link;
    };
    const Case cases[] = {
        {L"MSGOTHIC.TTC,MS UI Gothic", LinkedFace{fonts / L"MSGOTHIC.TTC", "MS UI Gothic"}},
        // Scaling figures after the name are not part of it.
        {L"SIMSUN.TTC,SimSun,128,96", LinkedFace{fonts / L"SIMSUN.TTC", "SimSun"}},
        {L"seguisym.ttf", LinkedFace{fonts / L"seguisym.ttf", ""}},
        {L"D:\\More fonts\\x.ttf, X Sans ", LinkedFace{L"D:\\More fonts\\x.ttf", "X Sans"}},
        {L"\\Windows\\msgothic.ttc,MS PGothic",
         LinkedFace{L"\\Windows\\msgothic.ttc", "MS PGothic"}},
        {L"\x6771.ttf,\x6771\x4EAC", LinkedFace{fonts / L"\x6771.ttf", "\xE6\x9D\xB1\xE4\xBA\xAC"}},
        {L"", std::nullopt},
        {L" ,Name", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_font_link(c.entry, fonts), c.link) << fs::path(c.entry).string();
    }
}

TEST(FontCoverage, EachFaceOfAFileKnowsItsCharactersAndFamily) {
    const std::vector<FaceCoverage>& cjk = faces_in_file(test_face("wqy-microhei.ttc"));
    ASSERT_EQ(cjk.size(), 2U);
    EXPECT_EQ(cjk[0].family, "WenQuanYi Micro Hei");
    EXPECT_EQ(cjk[1].family, "WenQuanYi Micro Hei Mono");
    EXPECT_EQ(cjk[1].index, 1);
    EXPECT_TRUE(cjk[0].has(0x6771)); // kanji
    EXPECT_TRUE(cjk[0].has('A'));
    EXPECT_FALSE(cjk[0].has(0x0378));
    EXPECT_EQ(&faces_in_file(test_face("wqy-microhei.ttc")), &cjk); // read once

    const std::vector<FaceCoverage>& bold = faces_in_file(test_face("DejaVuSans-Bold.ttf"));
    ASSERT_EQ(bold.size(), 1U);
    EXPECT_TRUE(bold[0].bold);
    EXPECT_FALSE(bold[0].italic);
    EXPECT_TRUE(bold[0].has(0x03A9)); // omega
    EXPECT_TRUE(faces_in_file(test_face("Amiri-Slanted.ttf")).at(0).italic);

    EXPECT_TRUE(faces_in_file(system_fonts_folder() / "no-such-font.ttf").empty());
}

// A fonts folder of the test's own: a few test faces (a slanted one named to come first), a
// file that only looks like a font and one that is no font at all.
class FontFolder : public ::testing::Test {
protected:
    FontFolder() {
        fs::create_directories(folder_);
        for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "wqy-microhei.ttc"}) {
            fs::copy_file(test_face(name), folder_ / name);
        }
        fs::copy_file(test_face("Amiri-Slanted.ttf"), folder_ / "A-slanted.ttf");
        std::ofstream(folder_ / "broken.ttf") << "not a font";
        std::ofstream(folder_ / "readme.txt") << "fonts";
    }
    ~FontFolder() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    fs::path folder_ =
        fs::temp_directory_path() / ("tessarin-fallback-" + std::to_string(std::random_device{}()));
};

TEST_F(FontFolder, LinkedFacesComeFirstThenInstalledFacesOfTheWantedWeight) {
    const fs::path cjk = folder_ / "wqy-microhei.ttc";
    const fs::path sans = folder_ / "DejaVuSans.ttf";
    const fs::path sans_bold = folder_ / "DejaVuSans-Bold.ttf";
    // The link names the second face of the collection.
    auto linked = make_font_fallback_from({LinkedFace{cjk, "WenQuanYi Micro Hei Mono"}},
                                          {folder_ / "missing", folder_}, false);
    std::vector<FallbackFace> faces = linked->faces_for(0x6771);
    ASSERT_EQ(faces.size(), 2U);
    EXPECT_EQ(faces[0].path, cjk);
    EXPECT_EQ(faces[0].index, 1);
    EXPECT_EQ(faces[1].index, 0);

    // Arabic: the linked face lacks it; the regular face, the bold one, the slanted one.
    faces = linked->faces_for(0x0645);
    ASSERT_EQ(faces.size(), 3U);
    EXPECT_EQ(faces[0].path, sans);
    EXPECT_FALSE(faces[0].bold);
    EXPECT_EQ(faces[1].path, sans_bold);
    EXPECT_TRUE(faces[1].bold);
    EXPECT_EQ(faces[2].path, folder_ / "A-slanted.ttf");

    auto bold = make_font_fallback_from({}, {folder_}, true);
    faces = bold->faces_for(0x0645);
    ASSERT_EQ(faces.size(), 3U);
    EXPECT_EQ(faces[0].path, sans_bold);
    EXPECT_EQ(faces[1].path, sans);

    EXPECT_TRUE(bold->faces_for(0x0378).empty()); // no face has it
}

// The test set-up links the CJK collection's second face to Arial in the registry.
TEST(SystemFallback, FollowsTheFontLinkingListThenTheInstalledFonts) {
    const std::vector<LinkedFace> links = font_links("Arial", system_fonts_folder());
    ASSERT_EQ(links.size(), 1U);
    EXPECT_EQ(links[0].file, system_fonts_folder() / "wqy-microhei.ttc");
    EXPECT_EQ(links[0].family, "WenQuanYi Micro Hei Mono");
    EXPECT_TRUE(font_links("No Such Family", system_fonts_folder()).empty());

    const std::vector<fs::path> folders = installed_font_folders();
    ASSERT_GE(folders.size(), 1U);
    EXPECT_EQ(folders[0], system_fonts_folder());

    auto fallback = make_font_fallback("Arial", false);
    EXPECT_EQ(fallback->faces_for(0x6771).at(0).index, 1);
    for (const char32_t character : {char32_t{0x6771}, char32_t{0x0645}, char32_t{0x1F600}}) {
        const std::vector<FallbackFace> faces = fallback->faces_for(character);
        ASSERT_FALSE(faces.empty()) << static_cast<unsigned>(character);
        EXPECT_EQ(faces[0].path.parent_path(), system_fonts_folder());
    }
}

} // namespace
} // namespace tessarin::platform

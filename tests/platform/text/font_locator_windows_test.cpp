#include "platform/text/font_locator_windows.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace tessarin::platform {
namespace {

namespace fs = std::filesystem;

// A system fonts folder and a program folder of the test's own.
class Folders : public ::testing::Test {
protected:
    Folders() {
        fs::create_directories(system_);
        fs::create_directories(program_);
    }
    ~Folders() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    static void touch(const fs::path& file) { std::ofstream(file) << "font"; }

    fs::path root_ =
        fs::temp_directory_path() / ("tessarin-fonts-" + std::to_string(std::random_device{}()));
    fs::path system_ = root_ / "Fonts";
    fs::path program_ = root_ / "Tessarin";
};

TEST_F(Folders, TheSystemsArialComesFirstThenTheShippedStandIn) {
    touch(program_ / "LiberationSans-Bold.ttf");
    touch(program_ / "LiberationSans-Regular.ttf");
    touch(system_ / "arialbd.ttf");

    const FontFile bold = find_font_file_in("Arial", true, system_, program_);
    EXPECT_EQ(bold.path, system_ / "arialbd.ttf");
    EXPECT_EQ(bold.family, "Arial");
    EXPECT_TRUE(bold.bold);

    // No regular Arial on this system: its stand-in, with the family it really is.
    const FontFile regular = find_font_file_in("arial", false, system_, program_);
    EXPECT_EQ(regular.path, program_ / "LiberationSans-Regular.ttf");
    EXPECT_EQ(regular.family, "Liberation Sans");
    EXPECT_FALSE(regular.bold);
}

TEST_F(Folders, WithNeitherFileTheErrorNamesTheFamilyAndBothPlaces) {
    try {
        find_font_file_in("Arial", true, system_, program_);
        FAIL() << "no error";
    } catch (const FontError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("Arial bold"), std::string::npos) << text;
        EXPECT_NE(text.find("arialbd.ttf"), std::string::npos) << text;
        EXPECT_NE(text.find("LiberationSans-Bold.ttf"), std::string::npos) << text;
    }
    EXPECT_THROW(find_font_file_in("Tahoma", false, system_, program_), FontError);
}

TEST(SystemFontsFolder, IsTheWindowsFolderFontsFolder) {
    const fs::path fonts = system_fonts_folder();
    EXPECT_EQ(fonts.filename(), "Fonts");
    EXPECT_TRUE(fs::is_directory(fonts)) << fonts;
}

} // namespace
} // namespace tessarin::platform

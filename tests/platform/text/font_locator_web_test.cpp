#include "platform/text/font_locator_web.h"
#include "tests/support/scratch.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace tessarin::platform {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& file) {
    std::ofstream(file) << "font";
}

TEST(WebFontLocator, ArialIsTheLiberationFaceThatComesWithTheProgram) {
    const testing::TempDir data;
    touch(data.path() / "LiberationSans-Regular.ttf");
    touch(data.path() / "LiberationSans-Bold.ttf");

    const FontFile bold = find_font_file_in("arial", true, data.path());
    EXPECT_EQ(bold.path, data.path() / "LiberationSans-Bold.ttf");
    EXPECT_EQ(bold.family, "Liberation Sans");
    EXPECT_TRUE(bold.bold);
    const FontFile regular = find_font_file_in("Liberation Sans", false, data.path());
    EXPECT_EQ(regular.path, data.path() / "LiberationSans-Regular.ttf");
    EXPECT_FALSE(regular.bold);
}

TEST(WebFontLocator, AMissingFileOrAnUnknownFamilyIsAnErrorNamingIt) {
    const testing::TempDir data;
    touch(data.path() / "LiberationSans-Regular.ttf");
    try {
        find_font_file_in("Arial", true, data.path());
        FAIL() << "no error";
    } catch (const FontError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("Arial bold"), std::string::npos) << text;
        EXPECT_NE(text.find("LiberationSans-Bold.ttf"), std::string::npos) << text;
    }
    EXPECT_THROW(find_font_file_in("Tahoma", false, data.path()), FontError);
}

// The tests run where the program's data would be: the shipped face stands in for any family,
// never for a missing file.
TEST(WebFontLocator, AnyFamilyGetsTheShippedFace) {
    const FontFile any = find_any_font_file("Tahoma", false);
    EXPECT_EQ(any.path, program_data_folder() / "LiberationSans-Regular.ttf");
    EXPECT_EQ(any.family, "Liberation Sans");
    EXPECT_THROW(find_font_file("Tahoma", false), FontError);
}

} // namespace
} // namespace tessarin::platform

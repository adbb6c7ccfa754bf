#include "tests/assets/loaded_picture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tessarin::assets::testing {
namespace {

namespace fs = std::filesystem;

const std::string generator{TESSARIN_PICTURE_GENERATOR};

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GeneratorRun : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch = fs::temp_directory_path() / ("tessarin-pictures-" + std::string(info->name()) +
                                               "-" + std::to_string(static_cast<long>(::getpid())));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
    }
    void TearDown() override { fs::remove_all(scratch); }

    int run(const std::string& prefix, const fs::path& out, const std::string& extra = "") {
        const std::string command = prefix + "'" + generator + "' '" + out.string() + "' " + extra +
                                    " 2>'" + (scratch / "stderr.txt").string() + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path scratch;
};

TEST_F(GeneratorRun, TwoRunsWriteIdenticalFiles) {
    for (const std::string name : {"a", "b"}) {
        ASSERT_EQ(run("", scratch / name,
                      "--contact-sheet '" + (scratch / (name + ".png")).string() +
                          "' --windows-icon '" + (scratch / (name + ".ico")).string() +
                          "' --icons '" + (scratch / (name + "-icons")).string() + "'"),
                  0);
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(picture_dir)) {
        files.push_back(entry.path().filename());
    }
    EXPECT_EQ(files.size(), 53u); // 47 items, the table, the title, 2 icons in 2 forms
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string built = contents(picture_dir / file);
        EXPECT_FALSE(built.empty());
        EXPECT_TRUE(contents(scratch / "a" / file) == built);
        EXPECT_TRUE(contents(scratch / "b" / file) == built);
    }
    EXPECT_TRUE(contents(scratch / "a.png") == contents(scratch / "b.png"));
    EXPECT_TRUE(contents(scratch / "a.ico") == contents(scratch / "b.ico"));
    EXPECT_TRUE(contents(scratch / "a.ico") == contents(TESSARIN_WINDOWS_ICON));
    std::size_t icons = 0;
    for (const auto& entry : fs::directory_iterator(TESSARIN_ICON_DIR)) {
        SCOPED_TRACE(entry.path().string());
        const fs::path file = entry.path().filename();
        EXPECT_TRUE(contents(scratch / "a-icons" / file) == contents(entry.path()));
        EXPECT_TRUE(contents(scratch / "b-icons" / file) == contents(entry.path()));
        ++icons;
    }
    EXPECT_EQ(icons, 11u); // 9 sizes, the maskable one, SVG
}

// Without the bold Arial-compatible face the generator stops and names what is missing.
TEST_F(GeneratorRun, MissingFontFailsNamingIt) {
    const fs::path config = scratch / "fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>"
                          << (scratch / "none").string() << "</dir><cachedir>"
                          << (scratch / "cache").string() << "</cachedir></fontconfig>\n";
    EXPECT_EQ(run("FONTCONFIG_FILE='" + config.string() + "' ", scratch / "out"), 1);
    const std::string message = contents(scratch / "stderr.txt");
    EXPECT_NE(message.find("Arial:bold"), std::string::npos) << message;
    EXPECT_NE(message.find("fonts-liberation2"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(scratch / "out" / "pictures.txt"));
}

} // namespace
} // namespace tessarin::assets::testing

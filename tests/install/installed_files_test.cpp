// What `cmake --install` and the Debian package put where: the program, its pictures and page,
// the desktop entry, the icon in the hicolor theme, the manual page and the documents.

#include "tests/e2e/harness.h"
#include "tests/install/installation.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <utility>

namespace tessarin::install_test {
namespace {

const fs::path kPictureDir = TESSARIN_PICTURE_DIR;
const fs::path kIconDir = TESSARIN_ICON_DIR;

struct PngSize {
    std::uint32_t width = 0, height = 0;
};

// Width and height from a PNG's header chunk, which follows the 8-byte signature.
PngSize png_size(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) {
        return {};
    }
    const auto be32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        }
        return v;
    };
    return {be32(16), be32(20)};
}

TEST_P(Installed, ProgramPicturesPageAndIconsLieInTheirPlaces) {
    const auto program = bin_dir() / "tessarin";
    ASSERT_TRUE(fs::is_regular_file(program));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::others_exec, fs::perms::none);

    // Every file the build drew is installed as it is, the ones start-up needs among them.
    const auto pictures = data_dir() / "pictures";
    for (const char* name : {"pictures.txt", "title.bmp", "icon16.bmp", "icon32.bmp",
                             "tessarin-16.png", "tessarin-32.png", "zeiger.bmp", "metall.bmp"}) {
        EXPECT_TRUE(fs::is_regular_file(pictures / name)) << name;
    }
    int drawn = 0;
    for (const auto& entry : fs::directory_iterator(kPictureDir)) {
        const auto installed = pictures / entry.path().filename();
        ASSERT_TRUE(fs::is_regular_file(installed)) << installed;
        EXPECT_EQ(read_file(installed), read_file(entry.path())) << installed;
        ++drawn;
    }
    EXPECT_GE(drawn, 31) << "the build's picture folder looks incomplete";

    EXPECT_EQ(read_file(data_dir() / "about.html"),
              read_file(fs::path(TESSARIN_SOURCE_DIR) / "app" / "about.html"));

    // The manual page and the package's documents, gzip-compressed without a time stamp.
    const auto doc = prefix() / "share" / "doc" / "tessarin";
    EXPECT_EQ(read_file(doc / "copyright"),
              read_file(fs::path(TESSARIN_SOURCE_DIR) / "packaging" / "copyright"));
    for (const auto& gz : {doc / "changelog.gz", prefix() / "share/man/man6/tessarin.6.gz"}) {
        const std::string bytes = read_file(gz);
        ASSERT_GE(bytes.size(), 10u) << gz;
        EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b") << gz << " is not gzip-compressed";
        EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << gz << " carries a time stamp";
    }

    // The icon in every size an app grid or a panel asks for, each the generator's, and
    // scalable.
    const auto hicolor = prefix() / "share" / "icons" / "hicolor";
    for (const std::uint32_t size : {16u, 24u, 32u, 48u, 64u, 128u, 256u, 512u}) {
        const auto dim = std::to_string(size);
        const auto icon = hicolor / (dim + "x" + dim) / "apps" / "tessarin.png";
        ASSERT_TRUE(fs::is_regular_file(icon)) << icon;
        const std::string bytes = read_file(icon);
        EXPECT_EQ(bytes, read_file(kIconDir / ("tessarin-" + dim + ".png"))) << icon;
        const PngSize got = png_size(bytes);
        EXPECT_EQ(got.width, size) << icon;
        EXPECT_EQ(got.height, size) << icon;
    }
    const auto svg = hicolor / "scalable" / "apps" / "tessarin.svg";
    ASSERT_TRUE(fs::is_regular_file(svg)) << svg;
    EXPECT_EQ(read_file(svg), read_file(kIconDir / "tessarin.svg"));
}

TEST_P(Installed, DesktopEntryStartsTheInstalledGameWithItsIcon) {
    const auto entry = prefix() / "share" / "applications" / "tessarin.desktop";
    ASSERT_TRUE(fs::is_regular_file(entry));
    const auto keys = desktop_entry_keys(read_file(entry));
    const auto key = [&](const std::string& name) {
        const auto it = keys.find(name);
        return it == keys.end() ? std::string("(missing)") : it->second;
    };
    EXPECT_EQ(key("Type"), "Application");
    EXPECT_EQ(key("Name"), "Tessarin");
    EXPECT_EQ(key("Exec"), "tessarin");
    EXPECT_EQ(key("Icon"), "tessarin");
    EXPECT_EQ(key("Categories"), "Game;BoardGame;");
    EXPECT_NE(key("Comment"), "(missing)");
    EXPECT_GE(key("Comment").size(), 10u) << "a short sentence about the game";
    EXPECT_TRUE(fs::is_regular_file(bin_dir() / key("Exec")));

    // The desktop's menu offers each computer opponent as an action of the entry, and online
    // play (a new room on the default server), and the look for poor colour vision and
    // against motion.
    EXPECT_EQ(key("Actions"), "greedy;strong;series;online;clear;");
    const std::string text = read_file(entry);
    const std::pair<std::string, std::string> actions[] = {
        {"greedy", "tessarin --opponent greedy"},
        {"strong", "tessarin --opponent strong"},
        {"series", "tessarin --opponent series"},
        {"online", "tessarin --online"},
        {"clear", "tessarin --clear-stones --still-pointer"},
    };
    for (const auto& [action, command] : actions) {
        const auto group = text.find("\n[Desktop Action " + action + "]\n");
        ASSERT_NE(group, std::string::npos) << action;
        const auto next = text.find("\n[", group + 1);
        const std::string body = text.substr(group, next - group);
        EXPECT_NE(body.find("\nExec=" + command + "\n"), std::string::npos) << body;
        EXPECT_NE(body.find("\nName="), std::string::npos) << body;
    }

    const std::string validator = TESSARIN_DESKTOP_FILE_VALIDATE;
    if (validator.empty()) {
        std::cout << "desktop-file-validate not found (package desktop-file-utils): "
                     "checked the keys only\n";
        return;
    }
    std::string report;
    EXPECT_EQ(e2e::run({validator, entry.string()}, {}, &report), 0) << report;
    EXPECT_EQ(report, "") << "desktop-file-validate has remarks";
}

} // namespace
} // namespace tessarin::install_test

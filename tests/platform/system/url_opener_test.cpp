#include "platform/system/url_opener_linux.h"
#include "tests/support/scratch.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace tessarin::platform {
namespace {

namespace fs = std::filesystem;
using tessarin::testing::PathOverride;
using tessarin::testing::TempDir;

void write_file(const fs::path& file, const std::string& content, fs::perms perms) {
    std::ofstream(file) << content;
    fs::permissions(file, perms);
}

constexpr auto executable = fs::perms::owner_all;
constexpr auto not_executable = fs::perms::owner_read | fs::perms::owner_write;

TEST(FindOnPath, TakesTheFirstExecutableFile) {
    TempDir root;
    const fs::path a = root.path() / "a";
    const fs::path b = root.path() / "b";
    const fs::path c = root.path() / "c";
    fs::create_directories(a / "launch"); // a directory of that name does not count
    fs::create_directories(b);
    fs::create_directories(c);
    write_file(b / "launch", "#!/bin/sh\n", not_executable);
    write_file(c / "launch", "#!/bin/sh\n", executable);
    const std::string list = a.string() + ":" + b.string() + ":" + c.string();
    EXPECT_EQ(find_on_path("launch", list), c / "launch");
    EXPECT_EQ(find_on_path("launch", a.string() + ":" + b.string()), std::nullopt);
    EXPECT_EQ(find_on_path("launch", ""), std::nullopt); // only the current directory
    EXPECT_EQ(find_on_path((c / "launch").string(), ""), c / "launch");
}

TEST(OpenUrl, MissingLauncherIsAClearError) {
    TempDir empty;
    PathOverride path(empty.path().string());
    try {
        open_url("https://example.invalid/");
        FAIL() << "no error";
    } catch (const UrlOpenError& error) {
        EXPECT_NE(std::string(error.what()).find("xdg-open"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("https://example.invalid/"), std::string::npos);
    }
}

TEST(OpenUrl, ALauncherThatCannotRunIsAClearError) {
    TempDir dir;
    write_file(dir.path() / "xdg-open", "#!/nonexistent/interpreter\n", executable);
    PathOverride path(dir.path().string());
    EXPECT_THROW(open_url("https://example.invalid/"), UrlOpenError);
}

std::string wait_for_file(const fs::path& file) {
    for (int i = 0; i < 500 && !fs::exists(file); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(file);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

TEST(OpenUrl, TheLauncherGetsTheAddressAsOneArgumentWithoutAShell) {
    TempDir dir;
    const fs::path out = dir.path() / "out";
    // The stand-in writes its argument count and its first argument, then renames the file
    // into place so the test never reads half a file.
    write_file(dir.path() / "xdg-open",
               "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > '" + out.string() + ".part'\nmv '" +
                   out.string() + ".part' '" + out.string() + "'\n",
               executable);
    PathOverride path(dir.path().string() + ":/usr/bin:/bin");
    const std::string urls[] = {
        "https://example.invalid/home page",
        "https://example.invalid/?q='quoted' \"double\"",
        "https://example.invalid/;touch " + (dir.path() / "injected").string() + ";",
        "https://example.invalid/$(touch " + (dir.path() / "injected").string() + ")`id`|&<>*",
    };
    for (const std::string& url : urls) {
        fs::remove(out);
        open_url(url);
        EXPECT_EQ(wait_for_file(out), "1\n" + url);
    }
    EXPECT_FALSE(fs::exists(dir.path() / "injected"));
}

} // namespace
} // namespace tessarin::platform

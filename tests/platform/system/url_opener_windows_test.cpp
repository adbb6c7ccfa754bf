#include "platform/system/url_opener_windows.h"

#include <gtest/gtest.h>

namespace tessarin::platform {
namespace {

namespace fs = std::filesystem;

TEST(PathOfFileUrl, DecodesDrivesSharesAndEscapes) {
    const struct {
        const char* url;
        const wchar_t* path;
    } cases[] = {
        {"file:///C:/Games/Tessarin/about.html", L"C:\\Games\\Tessarin\\about.html"},
        {"FILE:///z:/My%20Games/about.html", L"z:\\My Games\\about.html"},
        {"file:///C:/Spiele/Gr%C3%BC%C3%9Fe/about.html",
         L"C:\\Spiele\\Gr\u00fc\u00dfe\\about.html"},
        {"file://server/share/about.html", L"\\\\server\\share\\about.html"},
        {"file:///games/about.html", L"\\games\\about.html"},
    };
    for (const auto& c : cases) {
        const auto path = path_of_file_url(c.url);
        ASSERT_TRUE(path.has_value()) << c.url;
        EXPECT_EQ(path->wstring(), c.path) << c.url;
    }
    for (const char* other : {"https://example.invalid/a.html", "about.html",
                              "file:", "file:///C:/a%2", "file:///C:/a%zz.html"}) {
        EXPECT_EQ(path_of_file_url(other), std::nullopt) << other;
    }
}

TEST(OpenUrl, AMissingFileIsAClearErrorWithoutABoxOfWindows) {
    const std::string url = "file:///C:/tessarin-missing-folder/about.html";
    try {
        open_url(url);
        FAIL() << "no error";
    } catch (const UrlOpenError& error) {
        EXPECT_NE(std::string(error.what()).find("Cannot open " + url), std::string::npos)
            << error.what();
    }
}

} // namespace
} // namespace tessarin::platform

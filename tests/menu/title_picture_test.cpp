#include "menu/title_picture.h"
#include "tests/menu/menu_fixture.h"
#include "tests/platform/support/surface_test_util.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace tessarin::menu::testing {
namespace {

using platform::testing::make_surface;
using platform::testing::pixel;

void put(SDL_Surface& s, int x, int y, Uint8 r, Uint8 g, Uint8 b) {
    static_cast<Uint32*>(s.pixels)[y * (s.pitch / 4) + x] = SDL_MapRGB(s.format, r, g, b);
}

TEST(TitlePicture, TheKeyIsTheBottomLeftPixel) {
    const auto picture = make_surface(3, 2);
    SDL_FillRect(picture.get(), nullptr, SDL_MapRGB(picture->format, 9, 9, 9));
    put(*picture, 0, 1, 1, 2, 3);
    const SDL_Color key = transparent_colour_of(*picture);
    EXPECT_EQ(key.r, 1);
    EXPECT_EQ(key.g, 2);
    EXPECT_EQ(key.b, 3);
}

TEST(TitlePicture, OnlyPixelsOfExactlyTheKeyLeaveTheTargetAlone) {
    // One row of colours next to black, and the target smaller than the picture.
    const Uint8 row[][3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 255, 16}, {0, 0, 0}};
    const auto picture = make_surface(6, 2);
    SDL_FillRect(picture.get(), nullptr, SDL_MapRGB(picture->format, 0, 0, 0));
    for (int x = 0; x < 6; ++x) {
        put(*picture, x, 0, row[x][0], row[x][1], row[x][2]);
    }
    // The unused fourth byte of a pixel does not take part in the comparison.
    static_cast<Uint32*>(picture->pixels)[0] |= 0xFF000000u;
    const auto target = make_surface(5, 1);
    const Uint32 white = SDL_MapRGB(target->format, 255, 255, 255);
    SDL_FillRect(target.get(), nullptr, white);

    draw_without_key(*picture, *target, SDL_Color{0, 0, 0, 255});

    EXPECT_EQ(pixel(*target, 0, 0), white);
    for (int x = 1; x < 5; ++x) {
        SDL_Color c{};
        SDL_GetRGB(pixel(*target, x, 0), target->format, &c.r, &c.g, &c.b);
        EXPECT_EQ(c.r, row[x][0]) << x;
        EXPECT_EQ(c.g, row[x][1]) << x;
        EXPECT_EQ(c.b, row[x][2]) << x;
    }
}

TEST(TitlePicture, LoadsTheGeneratedPictureAsXrgb) {
    const auto picture = load_title_picture(title_picture);
    EXPECT_EQ(picture->w, 640);
    EXPECT_EQ(picture->h, 480);
    EXPECT_EQ(picture->format->format, SDL_PIXELFORMAT_RGB888);
    const SDL_Color key = transparent_colour_of(*picture);
    EXPECT_EQ(key.r + key.g + key.b, 0) << "the title picture's surround is black";
}

// A damaged header claiming 100000 x 480 pixels is refused before anything is allocated.
TEST(TitlePicture, AHeaderClaimingAHugePictureIsAnErrorNamingTheFile) {
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                       ("huge-title-" + std::to_string(::getpid()) + ".bmp");
    std::filesystem::copy_file(title_picture, file,
                               std::filesystem::copy_options::overwrite_existing);
    {
        std::fstream bmp(file, std::ios::in | std::ios::out | std::ios::binary);
        bmp.seekp(18);
        const char width[4] = {'\xA0', '\x86', '\x01', '\x00'}; // 100000
        bmp.write(width, 4);
    }
    try {
        (void)load_title_picture(file);
        ADD_FAILURE() << "a 100000 pixel wide title picture was loaded";
    } catch (const TitlePictureError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find(file.string()), std::string::npos) << text;
        EXPECT_NE(text.find("100000 x 480 pixels is too large"), std::string::npos) << text;
    }
    std::filesystem::remove(file);
}

} // namespace
} // namespace tessarin::menu::testing

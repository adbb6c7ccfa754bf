#include "platform/draw/back_surface.h"
#include "platform/draw/picture_set.h"
#include "tests/platform/draw/bmp_writer.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace tessarin::platform {
namespace {

using test::widen5;

SurfacePtr make_surface(int width, int height, Uint32 format) {
    SurfacePtr s(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, SDL_BITSPERPIXEL(format), format));
    if (!s) {
        throw std::runtime_error(SDL_GetError());
    }
    return s;
}

void fill(SDL_Surface& s, SDL_Rect r, Rgb c) {
    SDL_FillRect(&s, &r, SDL_MapRGB(s.format, c.r, c.g, c.b));
}

void fill_back(BackSurface& back, Rgb c) {
    fill(back.surface(), SDL_Rect{0, 0, BackSurface::width, BackSurface::height}, c);
}

TEST(BackSurfaceTest, ClearsToBlack) {
    BackSurface back;
    EXPECT_EQ(back.surface().w, 800);
    EXPECT_EQ(back.surface().h, 600);
    fill_back(back, Rgb{1, 2, 3});
    back.clear();
    for (const auto& [x, y] : {std::pair{0, 0}, {799, 599}, {400, 300}}) {
        EXPECT_EQ(back.pixel(x, y), (Rgb{0, 0, 0}));
    }
}

// A keyed picture of the surface's size drawn right after a clear leaves exactly what clearing
// and then copying it keyed leave; the same picture drawn any other way is a plain keyed copy.
TEST(BackSurfaceTest, ClearThenWholeSurfaceKeyedPicture) {
    auto frame = make_surface(800, 600, SDL_PIXELFORMAT_BGR24);
    const Rgb key{0, 255, 16};
    const Rgb metal{148, 148, 148};
    fill(*frame, SDL_Rect{0, 0, 800, 600}, metal);
    fill(*frame, SDL_Rect{60, 60, 480, 480}, key);
    const Picture picture(*frame, key);
    const Rgb paint{9, 8, 7};

    struct Case {
        const char* what;
        bool clear;
        int x;
        Rgb inside;      // at (300, 300), in the keyed window
        Rgb left_column; // at (0, 300)
    };
    const Case cases[] = {
        {"after a clear", true, 0, Rgb{}, metal},
        {"without a clear", false, 0, paint, metal},
        {"after a clear, one pixel right", true, 1, Rgb{}, Rgb{}},
    };
    for (const Case& c : cases) {
        BackSurface back;
        fill_back(back, paint);
        if (c.clear) {
            back.clear();
        }
        back.draw(picture, SDL_Rect{0, 0, 800, 600}, c.x, 0);
        EXPECT_EQ(back.pixel(300, 300), c.inside) << c.what;
        EXPECT_EQ(back.pixel(0, 300), c.left_column) << c.what;
        EXPECT_EQ(back.pixel(799, 599), metal) << c.what;
        EXPECT_EQ(back.pixel(59 + c.x, 300), metal) << c.what;
        EXPECT_EQ(back.pixel(539 + c.x, 539), c.inside) << c.what;
    }

    // A clear followed by some other drawing, or by none, still clears everything.
    BackSurface back;
    fill_back(back, paint);
    back.clear();
    auto small = make_surface(10, 10, SDL_PIXELFORMAT_BGR24);
    fill(*small, SDL_Rect{0, 0, 10, 10}, metal);
    back.draw(Picture(*small, std::nullopt), SDL_Rect{0, 0, 10, 10}, 0, 0);
    EXPECT_EQ(back.pixel(5, 5), metal);
    EXPECT_EQ(back.pixel(300, 300), Rgb{});
    fill_back(back, paint);
    back.clear();
    const SDL_Surface& pixels = back.surface();
    EXPECT_EQ(static_cast<const Uint32*>(pixels.pixels)[800 * 300 + 300], 0u);
}

// A 16-bit 5-5-5 picture loaded from a file keeps every level widened as v * 8 + v / 4, and its
// key keeps matching exactly: a pixel one level off the key is drawn, the key itself is not.
TEST(BackSurfaceTest, SixteenBitPicturesConvertExactlyAndKeepTheirKey) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("tessarin-levels-" + std::to_string(::getpid()) + ".bmp");
    const Rgb key{widen5(22), 255, widen5(23)}; // (181, 255, 189)
    test::write_bmp(path, 32, 3, 16, [&](int x, int y) {
        if (y == 2) {
            return x % 2 == 0 ? key : Rgb{widen5(22), 255, widen5(22)};
        }
        const auto v = widen5(x);
        return y == 0 ? Rgb{v, 0, static_cast<std::uint8_t>(255 - v)} : Rgb{0, v, 0};
    });
    SurfacePtr loaded(SDL_LoadBMP(path.string().c_str()));
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded) << SDL_GetError();
    ASSERT_EQ(loaded->format->format, SDL_PIXELFORMAT_RGB555);

    const Picture picture(*loaded, key);
    BackSurface back;
    const Rgb under{7, 7, 7};
    fill_back(back, under);
    back.draw(picture, SDL_Rect{0, 0, 32, 3}, 10, 10);
    for (int x = 0; x < 32; ++x) {
        const auto v = static_cast<std::uint8_t>(x * 8 + x / 4);
        EXPECT_EQ(back.pixel(10 + x, 10), (Rgb{v, 0, static_cast<std::uint8_t>(255 - v)})) << x;
        EXPECT_EQ(back.pixel(10 + x, 11), (Rgb{0, v, 0})) << x;
        EXPECT_EQ(back.pixel(10 + x, 12), (x % 2 == 0 ? under : Rgb{181, 255, 181})) << x;
    }
}

// Frames are cut row by row; copies are clipped to the surface on every side.
TEST(BackSurfaceTest, CutsFramesRowByRowAndClips) {
    auto raster = make_surface(180, 120, SDL_PIXELFORMAT_BGR24);
    auto colour_of = [](int k) { return Rgb{static_cast<std::uint8_t>(10 * (k + 1)), 50, 60}; };
    for (int k = 0; k < 6; ++k) {
        fill(*raster, SDL_Rect{(k % 3) * 60, (k / 3) * 60, 60, 60}, colour_of(k));
    }
    fill(*raster, SDL_Rect{60 + 20, 60 + 20, 20, 20}, Rgb{1, 1, 1}); // a keyed hole in frame 4
    for (const bool keyed : {false, true}) {
        SCOPED_TRACE(keyed ? "keyed" : "opaque");
        const PictureItem item("raster",
                               Picture(*raster, keyed ? std::optional(Rgb{1, 1, 1}) : std::nullopt),
                               60, 60, keyed, Rgb{1, 1, 1});
        ASSERT_EQ(item.frame_count(), 6);
        const SDL_Rect r4 = item.frame_rect(4);
        EXPECT_EQ(r4.x, 60);
        EXPECT_EQ(r4.y, 60);

        BackSurface back;
        const Rgb under{200, 200, 200};
        fill_back(back, under);
        item.draw(back, 4, 370, 270);
        EXPECT_EQ(back.pixel(370, 270), colour_of(4));
        EXPECT_EQ(back.pixel(429, 329), colour_of(4));
        EXPECT_EQ(back.pixel(395, 295), (keyed ? under : Rgb{1, 1, 1}));
        EXPECT_EQ(back.pixel(369, 270), under);
        EXPECT_EQ(back.pixel(430, 330), under);

        // Partly off every edge: only the visible part lands, nothing wraps.
        item.draw(back, 0, -30, -40);
        item.draw(back, 1, 770, 580);
        EXPECT_EQ(back.pixel(0, 0), colour_of(0));
        EXPECT_EQ(back.pixel(29, 19), colour_of(0));
        EXPECT_EQ(back.pixel(30, 19), under);
        EXPECT_EQ(back.pixel(799, 599), colour_of(1));
        EXPECT_EQ(back.pixel(770, 580), colour_of(1));
        EXPECT_EQ(back.pixel(769, 580), under);
        EXPECT_EQ(back.pixel(0, 599), under);
        EXPECT_EQ(back.pixel(799, 0), under);
        item.draw(back, 2, 800, 0);
        item.draw(back, 3, -60, 0);
        EXPECT_EQ(back.pixel(799, 0), under);
        EXPECT_EQ(back.pixel(0, 30), under);
    }
}

} // namespace
} // namespace tessarin::platform

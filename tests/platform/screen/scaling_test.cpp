#include "platform/screen/presenter.h"
#include "platform/screen/scaled_copy.h"
#include "platform/screen/scaling.h"
#include "platform/screen/window.h"
#include "tests/platform/support/fake_clock.h"
#include "tests/platform/support/offscreen_video.h"
#include "tests/platform/support/surface_test_util.h"

#include <gtest/gtest.h>
#include <vector>

namespace tessarin::platform {
namespace {

using namespace testing;

std::string str(const SDL_Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
           std::to_string(r.h);
}

std::vector<std::string> strs(const std::vector<SDL_Rect>& rects) {
    std::vector<std::string> out;
    for (const auto& r : rects) {
        out.push_back(str(r));
    }
    return out;
}

TEST(FittingScale, LargestScaleWhoseWindowFitsTheUsableAreaWithTheMargin) {
    struct Case {
        SDL_Rect usable;
        int width, height;
        int expected;
    };
    const Case cases[] = {
        {{0, 0, 1024, 768}, 800, 600, 1},   // the test servers' screen
        {{0, 0, 1920, 1080}, 800, 600, 1},  // 1200 rows do not fit
        {{0, 0, 1920, 1080}, 638, 476, 2},  // the menu alone would take 2
        {{0, 0, 2560, 1440}, 800, 600, 2},  //
        {{0, 0, 3840, 2160}, 800, 600, 3},  // 4K
        {{0, 40, 3840, 2112}, 800, 600, 3}, // 4K less a panel
        {{0, 0, 3840, 1864}, 800, 600, 3},  // 1800 + 64: just fits
        {{0, 0, 3840, 1863}, 800, 600, 2},  // one row short
        {{0, 0, 2463, 2160}, 800, 600, 2},  // one column short of 2400 + 64
        {{0, 0, 7680, 4320}, 800, 600, 7},  // 8K
        {{0, 0, 640, 480}, 800, 600, 1},    // too small for any: still 1
        {{0, 0, 20000, 20000}, 800, 600, max_scale},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitting_scale(c.usable, c.width, c.height), c.expected)
            << str(c.usable) << " for " << c.width << "x" << c.height;
    }
}

TEST(FillingScale, AWholeScaleThatFillsFourFifthsElseTheNextOneUpToShrink) {
    struct Case {
        int area_w, area_h, width, height, scale;
    };
    const Case cases[] = {
        {1600, 1200, 800, 600, 2}, // exactly twice
        {1700, 1300, 800, 600, 2}, // 2 of 2.1: fills 94 %
        {1000, 1500, 800, 600, 1}, // 1 of 1.25 by the width: 80 %, just enough
        {1010, 1500, 800, 600, 2}, // 1 of 1.26: 79 %, drawn at 2 and shrunk
        {1098, 1900, 800, 600, 2}, // a phone upright at ratio 3: 1 would fill 73 %
        {2400, 1020, 800, 600, 2}, // sideways, the height limits: 1 of 1.7, 59 %
        {2880, 1660, 800, 600, 3}, // a laptop at ratio 2: 2 of 2.77 is 72 %
        {2880, 1660, 638, 476, 3}, // the menu there: 3 of 3.49, 86 %
        {500, 300, 800, 600, 1},   // smaller than the picture: 1, shrunk
        {0, 0, 800, 600, 1},       // no room known
        {9000, 9000, 800, 600, 8}, // never beyond the largest scale
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filling_scale(SDL_Rect{0, 0, c.area_w, c.area_h}, c.width, c.height), c.scale)
            << c.area_w << " x " << c.area_h << " for " << c.width << " x " << c.height;
    }
}

// An area beside other controls: 1:1 fills the area well but not the screen, so the next scale
// up is drawn and shrunk to the whole area; a screen the area nearly fills changes nothing.
TEST(FillingScale, AScaleThatLeavesTheScreenEmptyGivesWayToTheNextOneUp) {
    struct Case {
        int area_w, area_h, screen_w, screen_h, scale;
    };
    const Case cases[] = {
        {1680, 1402, 2048, 1536, 3}, // a tablet sideways at ratio 2: 2 fills 78 % of the screen
        {1680, 1402, 1800, 1500, 2}, // the same area on a screen it nearly fills: 89 %
        {1700, 1300, 1700, 1300, 2}, // the area the whole screen: as without it
        {1010, 1500, 1010, 1500, 2}, // too little of the area already: the next one up anyway
        {1680, 1402, 0, 0, 2},       // the screen unknown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filling_scale(SDL_Rect{0, 0, c.area_w, c.area_h}, 800, 600,
                                SDL_Point{c.screen_w, c.screen_h}),
                  c.scale)
            << c.area_w << " x " << c.area_h << " on " << c.screen_w << " x " << c.screen_h;
    }
}

TEST(CentredPlacement, LargestWholeScaleCentredOnTheScreen) {
    struct Case {
        int screen_w, screen_h;
        Placement expected;
    };
    const Case cases[] = {
        {3840, 2160, {3, {720, 180}}}, {1024, 768, {1, {112, 84}}}, {1920, 1080, {1, {560, 240}}},
        {2560, 1440, {2, {480, 120}}}, {1600, 1200, {2, {0, 0}}},   {700, 500, {1, {-50, -50}}},
    };
    for (const Case& c : cases) {
        const Placement p = centred_placement(c.screen_w, c.screen_h, 800, 600);
        EXPECT_EQ(p, c.expected) << c.screen_w << "x" << c.screen_h << ": scale " << p.scale
                                 << " at " << p.origin.x << "," << p.origin.y;
    }
}

TEST(ToPicture, WindowPositionsMapBackToThePixelTheyShowEdgesIncluded) {
    struct Case {
        Placement placement;
        SDL_Point window, picture;
    };
    const Placement scale3{3, {0, 0}};
    const Placement full3{3, {720, 180}};
    const Case cases[] = {
        // The close mark's inner field, x 781..789, y 11..19, at scale 3.
        {scale3, {781 * 3, 11 * 3}, {781, 11}},
        {scale3, {789 * 3 + 2, 19 * 3 + 2}, {789, 19}},
        {scale3, {781 * 3 - 1, 15 * 3}, {780, 15}},
        {scale3, {790 * 3, 15 * 3}, {790, 15}},
        {scale3, {785 * 3, 11 * 3 - 1}, {785, 10}},
        {scale3, {785 * 3, 20 * 3}, {785, 20}},
        // Full screen: the black border maps outside the picture.
        {full3, {720, 180}, {0, 0}},
        {full3, {719, 179}, {-1, -1}},
        {full3, {0, 0}, {-240, -60}},
        {full3, {720 + 2399, 180 + 1799}, {799, 599}},
        {full3, {720 + 2400, 180 + 1800}, {800, 600}},
        {{1, {0, 0}}, {785, 15}, {785, 15}},
    };
    for (const Case& c : cases) {
        const SDL_Point p = to_picture(c.window, c.placement);
        EXPECT_TRUE(p.x == c.picture.x && p.y == c.picture.y)
            << c.window.x << "," << c.window.y << " -> " << p.x << "," << p.y << ", expected "
            << c.picture.x << "," << c.picture.y;
    }
}

// A frame with a different colour in every pixel.
SurfaceHandle pattern(int w, int h, Uint32 seed = 1) {
    SurfaceHandle s = make_surface(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                (static_cast<Uint32>(x) * 2654435761U ^ static_cast<Uint32>(y) * 40503U ^ seed) &
                0xFFFFFF;
        }
    }
    return s;
}

void set_pixel(SDL_Surface& s, int x, int y, Uint32 value) {
    static_cast<Uint32*>(s.pixels)[y * (s.pitch / 4) + x] = value;
}

TEST(ChangedRects, OnlyTheTilesHoldingChangedPixels) {
    struct Case {
        const char* what;
        int w, h;
        std::vector<SDL_Point> changed;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"nothing", 100, 60, {}, {}},
        {"one pixel", 100, 60, {{45, 25}}, {"40,20 20x20"}},
        {"two far corners", 100, 60, {{0, 0}, {99, 59}}, {"0,0 20x20", "80,40 20x20"}},
        {"a 2 x 2 block of tiles joins",
         100,
         60,
         {{21, 21}, {41, 21}, {21, 41}, {59, 59}},
         {"20,20 40x40"}},
        {"the corners of a cell",
         800,
         600,
         {{120, 180}, {179, 180}, {120, 239}, {179, 239}},
         {"120,180 20x20", "160,180 20x20", "120,220 20x20", "160,220 20x20"}},
        {"diagonal tiles stay apart", 100, 60, {{5, 5}, {25, 25}}, {"0,0 20x20", "20,20 20x20"}},
        {"clipped at the frame's edge", 638, 476, {{637, 475}}, {"620,460 18x16"}},
    };
    for (const Case& c : cases) {
        const SurfaceHandle before = pattern(c.w, c.h);
        const SurfaceHandle after = pattern(c.w, c.h);
        for (const SDL_Point& p : c.changed) {
            set_pixel(*after, p.x, p.y, pixel(*after, p.x, p.y) ^ 0x010000);
        }
        EXPECT_EQ(strs(changed_rects(*before, *after)), c.expected) << c.what;
    }
}

TEST(ChangedRects, AWholeCellJoinsIntoOneRectangle) {
    const SurfaceHandle before = pattern(800, 600);
    const SurfaceHandle after = pattern(800, 600);
    const SDL_Rect cell{120, 180, 60, 60};
    SDL_FillRect(after.get(), &cell, 0);
    EXPECT_EQ(strs(changed_rects(*before, *after)), std::vector<std::string>{"120,180 60x60"});
}

TEST(ChangedRects, FramesOfAnotherSizeOrFormatChangeWhole) {
    const SurfaceHandle small = pattern(40, 40);
    const SurfaceHandle large = pattern(60, 40);
    EXPECT_EQ(strs(changed_rects(*small, *large)), std::vector<std::string>{"0,0 60x40"});
    const SurfaceHandle argb = make_surface(40, 40, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(strs(changed_rects(*small, *argb)), std::vector<std::string>{"0,0 40x40"});
}

// Every target pixel is either the source pixel it shows (nearest neighbour) or untouched.
void expect_blow_up(const SDL_Surface& source, const SDL_Rect& rect, const SDL_Surface& target,
                    const Placement& placement, Uint32 untouched) {
    int wrong = 0;
    for (int y = 0; y < target.h; ++y) {
        for (int x = 0; x < target.w; ++x) {
            const SDL_Point p = to_picture({x, y}, placement);
            const bool covered =
                inside(rect, p.x, p.y) && p.x >= 0 && p.y >= 0 && p.x < source.w && p.y < source.h;
            const Uint32 expected = covered ? pixel(source, p.x, p.y) : untouched;
            wrong += pixel(target, x, y) != expected ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0) << "scale " << placement.scale << " at " << placement.origin.x << ","
                        << placement.origin.y << ", rect " << str(rect);
}

TEST(ScaleCopy, EveryPixelBecomesAnNxNBlockOnlyInsideTheRectangle) {
    const SurfaceHandle source = pattern(7, 5);
    struct Case {
        Placement placement;
        SDL_Rect rect;
        int target_w, target_h;
    };
    const Case cases[] = {
        {{1, {0, 0}}, {0, 0, 7, 5}, 7, 5},     // 1:1
        {{3, {2, 1}}, {0, 0, 7, 5}, 30, 20},   // scaled, offset, black-free margin left as is
        {{3, {2, 1}}, {2, 1, 3, 2}, 30, 20},   // part of the frame only
        {{4, {-6, -3}}, {0, 0, 7, 5}, 20, 15}, // larger than the target: clipped both ends
        {{2, {0, 0}}, {5, 3, 10, 10}, 14, 10}, // a rectangle beyond the frame is clipped
    };
    for (const Case& c : cases) {
        const SurfaceHandle target = make_surface(c.target_w, c.target_h);
        SDL_FillRect(target.get(), nullptr, 0xABCDEF);
        scale_copy(*source, c.rect, *target, c.placement);
        expect_blow_up(*source, c.rect, *target, c.placement, 0xABCDEF);
    }
}

// The presenter and the window at a scale and in full screen, under the offscreen driver.
class ScaledPresenterTest : public OffscreenVideo {
protected:
    Window window{"Tessarin", 80, 60};
    FakeClock clock;

    PresenterOptions options() {
        PresenterOptions o;
        o.clock = &clock;
        return o;
    }
    SDL_Surface& shown() { return *SDL_GetWindowSurface(window.handle()); }
    SDL_Point window_size() {
        SDL_Point s{};
        SDL_GetWindowSize(window.handle(), &s.x, &s.y);
        return s;
    }
};

TEST_F(ScaledPresenterTest, AScaledWindowShowsTheFrameBlownUpAlsoAfterAPartialChange) {
    window.set_scale(3);
    window.show();
    EXPECT_EQ(window_size().x, 240);
    EXPECT_EQ(window_size().y, 180);
    Presenter presenter(window, options());
    SurfaceHandle frame = pattern(80, 60);
    presenter.present(*frame);
    expect_blow_up(*frame, {0, 0, 80, 60}, shown(), window.placement(), 0);

    set_pixel(*frame, 61, 41, 0x123456);
    set_pixel(*frame, 0, 59, 0x654321);
    presenter.present(*frame);
    expect_blow_up(*frame, {0, 0, 80, 60}, shown(), window.placement(), 0);
    EXPECT_EQ(pixel(shown(), 61 * 3 + 2, 41 * 3 + 2), 0x123456U);
}

TEST_F(ScaledPresenterTest, FullScreenCentresTheFrameOnBlackAndLeavingRestoresTheWindow) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "in the browser full screen is the page's, and the picture is fitted again";
#endif
    window.set_scale(2);
    window.show();
    SDL_Point before_pos = window.position();
    Presenter presenter(window, options());
    const SurfaceHandle frame = pattern(80, 60);
    presenter.present(*frame);

    window.set_fullscreen(true);
    SDL_Rect bounds{};
    SDL_GetDisplayBounds(0, &bounds);
    EXPECT_EQ(window_size().x, bounds.w);
    EXPECT_EQ(window_size().y, bounds.h);
    const Placement full = window.placement();
    EXPECT_EQ(full, centred_placement(bounds.w, bounds.h, 80, 60));
    presenter.present(*frame, FrameChange::unchanged); // the new size is drawn all the same
    expect_blow_up(*frame, {0, 0, 80, 60}, shown(), full, 0);
    // A click on the frame's last pixel and one on the black just beyond it.
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONUP;
    click.button.x = full.origin.x + 80 * full.scale - 1;
    click.button.y = full.origin.y + 60 * full.scale - 1;
    EXPECT_EQ(window.to_picture(click).button.x, 79);
    EXPECT_EQ(window.to_picture(click).button.y, 59);
    click.button.x += 1;
    EXPECT_EQ(window.to_picture(click).button.x, 80);

    window.set_fullscreen(false);
    EXPECT_EQ(window_size().x, 160);
    EXPECT_EQ(window_size().y, 120);
    EXPECT_EQ(window.position().x, before_pos.x);
    EXPECT_EQ(window.position().y, before_pos.y);
    presenter.present(*frame, FrameChange::unchanged);
    expect_blow_up(*frame, {0, 0, 80, 60}, shown(), window.placement(), 0);
}

} // namespace
} // namespace tessarin::platform

#include "tests/menu/menu_fixture.h"
#include "tests/platform/support/surface_test_util.h"

#include <functional>

namespace tessarin::menu::testing {
namespace {

using namespace std::chrono_literals;
using platform::testing::colour_at;
using platform::testing::ink_columns;
using platform::testing::inside;

struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Rgb& c) {
        return out << '(' << c.r << ", " << c.g << ", " << c.b << ')';
    }
};

Rgb rgb_at(const SDL_Surface& s, int x, int y) {
    const SDL_Color c = colour_at(s, x, y);
    return {c.r, c.g, c.b};
}

constexpr Rgb white{255, 255, 255};
constexpr Rgb face{0, 255, 16};
constexpr Rgb lime{0, 255, 0};
constexpr Rgb green{0, 128, 0};

// What the window shows where no control is: the picture, with white for its black.
class ExpectedBackground {
public:
    ExpectedBackground() {
        platform::SurfaceHandle loaded(SDL_LoadBMP(title_picture.string().c_str()));
        if (!loaded) {
            throw std::runtime_error(SDL_GetError());
        }
        picture_.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB888, 0));
    }
    Rgb at(int x, int y) const {
        const Rgb c = rgb_at(*picture_, x, y);
        return c == Rgb{0, 0, 0} ? white : c;
    }

private:
    platform::SurfaceHandle picture_;
};

struct ControlLook {
    const char* name;
    SDL_Rect rect;
    bool visible; // as the test expects it
    Rgb background;
    platform::Align align;
    bool edit;
};

std::vector<ControlLook> looks(const TForm2& m) {
    using platform::Align;
    return {
        {"StaticText1", m.StaticText1.rect(), m.StaticText1.visible(), lime, Align::right, false},
        {"StaticText2", m.StaticText2.rect(), m.StaticText2.visible(), green, Align::center, false},
        {"StaticText3", m.StaticText3.rect(), m.StaticText3.visible(), green, Align::center, false},
        {"StaticText4", m.StaticText4.rect(), m.StaticText4.visible(), lime, Align::right, false},
        {"Edit1", m.Edit1.rect(), m.Edit1.visible(), green, Align::left, true},
        {"StaticText5", m.StaticText5.rect(), m.StaticText5.visible(), lime, Align::right, false},
        {"Edit2", m.Edit2.rect(), m.Edit2.visible(), green, Align::left, true},
        {"StaticText6", m.StaticText6.rect(), m.StaticText6.visible(), green, Align::center, false},
    };
}

class MenuRenderTest : public MenuTest {
protected:
    MenuRenderTest() { make(); }

    ExpectedBackground expected;
};

TEST_F(MenuRenderTest, TheControlsTableHoldsItsRectangles) {
    const std::vector<ControlLook> all = looks(*menu);
    const SDL_Rect rects[] = {{184, 256, 123, 20}, {312, 256, 17, 17},  {336, 256, 17, 17},
                              {184, 280, 102, 20}, {300, 280, 121, 17}, {184, 304, 102, 20},
                              {300, 304, 121, 17}, {360, 368, 57, 20}};
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_TRUE(SDL_RectEquals(&all[i].rect, &rects[i])) << all[i].name;
    }
}

TEST_F(MenuRenderTest, EachStateShowsThePictureOnWhiteAndOnlyItsVisibleControls) {
    struct Case {
        const char* name;
        std::function<void(TForm2&)> action;
        std::vector<bool> shown; // in tab order
    };
    const Case cases[] = {
        {"created",
         [](TForm2& m) { m.FormCreate(); },
         {true, true, true, false, false, false, false, false}},
        {"one player",
         [](TForm2& m) {
             m.FormCreate();
             m.StaticText2Click();
         },
         {true, true, false, true, true, false, false, true}},
        {"two players",
         [](TForm2& m) {
             m.FormCreate();
             m.StaticText3Click();
         },
         {true, false, true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        c.action(*menu);
        const SDL_Surface& frame = menu->render(0ms);
        ASSERT_EQ(frame.w, 638);
        ASSERT_EQ(frame.h, 476);

        // The picture's black shows white; the cube's front face shows its own colour.
        EXPECT_EQ(rgb_at(frame, 10, 10), white);
        EXPECT_EQ(rgb_at(frame, 637, 475), white);
        EXPECT_EQ(rgb_at(frame, 450, 250), face);
        EXPECT_EQ(rgb_at(frame, 175, 300), face);

        // Outside the visible controls (hidden ones included) the window shows the background
        // and nothing else.
        std::vector<ControlLook> all = looks(*menu);
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i].visible = c.shown[i];
        }
        int wrong = 0;
        int black = 0; // a window colour key of black would make these see-through
        for (int y = 0; y < frame.h; ++y) {
            for (int x = 0; x < frame.w; ++x) {
                black += rgb_at(frame, x, y) == Rgb{0, 0, 0} ? 1 : 0;
                bool covered = false;
                for (const ControlLook& look : all) {
                    covered = covered || (look.visible && inside(look.rect, x, y));
                }
                if (!covered && rgb_at(frame, x, y) != expected.at(x, y)) {
                    if (++wrong <= 5) {
                        ADD_FAILURE() << "(" << x << ", " << y << ") " << rgb_at(frame, x, y)
                                      << " instead of " << expected.at(x, y);
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(black, 0);

        // Each visible control: its background fills the rectangle's bottom row and its white
        // text shows, aligned as the control says.
        for (const ControlLook& look : all) {
            if (!look.visible) {
                continue;
            }
            SCOPED_TRACE(look.name);
            const SDL_Rect& r = look.rect;
            for (int x = r.x; x < r.x + r.w; ++x) {
                ASSERT_EQ(rgb_at(frame, x, r.y + r.h - 1), look.background) << x;
            }
            const Uint32 background = SDL_MapRGB(
                frame.format, static_cast<Uint8>(look.background.r),
                static_cast<Uint8>(look.background.g), static_cast<Uint8>(look.background.b));
            const auto ink = ink_columns(frame, r, background);
            ASSERT_GE(ink.first, 0) << "no text";
            bool has_white = false;
            for (int y = r.y; y < r.y + r.h; ++y) {
                for (int x = r.x; x < r.x + r.w; ++x) {
                    has_white = has_white || rgb_at(frame, x, y) == white;
                }
            }
            EXPECT_TRUE(has_white);
            const int left_gap = ink.first - r.x;
            const int right_gap = r.x + r.w - 1 - ink.last;
            switch (look.align) {
            case platform::Align::right:
                EXPECT_LE(right_gap, 2);
                EXPECT_GT(left_gap, right_gap);
                break;
            case platform::Align::center:
                EXPECT_LE(std::abs(left_gap - right_gap), 2);
                break;
            case platform::Align::left:
                EXPECT_LE(left_gap, 2);
                break;
            }
        }
    }
}

TEST_F(MenuRenderTest, TheStaticTextsTextSitsAtTheTop) {
    menu->FormCreate();
    menu->StaticText3Click();
    const SDL_Surface& frame = menu->render(0ms);
    // Start is 20 high with a 16-pixel font: the white ink starts in the top rows and leaves
    // the bottom rows to the background.
    const SDL_Rect r = menu->StaticText6.rect();
    int first_ink_row = -1;
    for (int y = r.y; y < r.y + r.h && first_ink_row < 0; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) {
            if (rgb_at(frame, x, y) != green) {
                first_ink_row = y - r.y;
                break;
            }
        }
    }
    EXPECT_GE(first_ink_row, 0);
    EXPECT_LE(first_ink_row, 4);
}

TEST_F(MenuRenderTest, IdleRedrawsOnlyWhenSomethingChanged) {
    menu->FormCreate();
    menu->show();
    menu->StaticText2Click(); // name 1 focused: the caret blinks from now on
    const std::chrono::milliseconds t0(SDL_GetTicks64());
    menu->idle(t0);
    // A mark in the frame survives as long as nothing is redrawn.
    auto& frame = const_cast<SDL_Surface&>(menu->render(t0));
    const Uint32 mark = SDL_MapRGB(frame.format, 1, 2, 3);
    static_cast<Uint32*>(frame.pixels)[0] = mark;
    menu->idle(t0 + 100ms); // caret still in the same phase
    EXPECT_EQ(static_cast<Uint32*>(frame.pixels)[0], mark);
    menu->idle(t0 + 600ms); // the caret went off
    EXPECT_NE(static_cast<Uint32*>(frame.pixels)[0], mark);
    static_cast<Uint32*>(frame.pixels)[0] = mark;
    menu->handle_event(text("x"));
    menu->idle(t0 + 600ms);
    EXPECT_NE(static_cast<Uint32*>(frame.pixels)[0], mark);
    // A hidden menu draws nothing.
    menu->StaticText6Click();
    static_cast<Uint32*>(frame.pixels)[0] = mark;
    menu->handle_event(text("y"));
    menu->idle(t0 + 5000ms);
    EXPECT_EQ(static_cast<Uint32*>(frame.pixels)[0], mark);
}

} // namespace
} // namespace tessarin::menu::testing

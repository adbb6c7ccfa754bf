// The start menu shown at a scale or full screen: its clicks count in its own 638 x 476
// pixels, whatever the window's size.

#include "tests/menu/menu_fixture.h"

namespace tessarin::menu::testing {
namespace {

class MenuScaleTest : public MenuTest {
protected:
    MenuScaleTest() {
        make();
        menu->FormCreate();
    }
    // The window position that shows the menu's pixel p at the placement, at the block's
    // corner (dx, dy in 0..scale-1).
    static SDL_Point at(SDL_Point p, const platform::Placement& placement, int dx = 0, int dy = 0) {
        return {placement.origin.x + p.x * placement.scale + dx,
                placement.origin.y + p.y * placement.scale + dy};
    }
};

TEST_F(MenuScaleTest, ScaledClicksOnTheControlsCountAtTheirOwnEdges) {
    menu->window().set_scale(3);
    const platform::Placement placement = menu->window().placement();
    ASSERT_EQ(placement.scale, 3);
    // Just left of "2" (the block of pixel x - 1) misses; its first block hits.
    const SDL_Rect two = menu->StaticText3.rect();
    click(at({two.x - 1, two.y + 5}, placement, 2, 0));
    EXPECT_EQ(menu->anzahl, 0);
    click(at({two.x, two.y + 5}, placement));
    EXPECT_EQ(menu->anzahl, 2);
    // Start: the last block below it misses, its bottom-right block hits.
    const SDL_Rect start = menu->StaticText6.rect();
    click(at({start.x + start.w - 1, start.y + start.h}, placement));
    EXPECT_TRUE(handed.empty());
    click(at({start.x + start.w - 1, start.y + start.h - 1}, placement, 2, 2));
    ASSERT_EQ(handed.size(), 1U);
    EXPECT_EQ(handed[0].anzahl, 2);
}

// A click in a name field puts the caret where the unscaled click at the same menu pixel
// puts it, for every pixel across the field, at a scale and in full screen.
TEST_F(MenuScaleTest, ClicksPlaceTheCaretAsUnscaledOnes) {
    click(menu->StaticText3); // two players: both names show
    const SDL_Rect field = menu->Edit2.rect();
    const int y = field.y + field.h / 2;
    std::vector<std::size_t> unscaled;
    for (int x = field.x; x < field.x + field.w; ++x) {
        click({x, y});
        unscaled.push_back(menu->Edit2.state().caret());
    }
    ASSERT_NE(unscaled.front(), unscaled.back()) << "the clicks move the caret at all";

    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full screen" : "scale 3");
        menu->window().set_scale(3);
        menu->window().set_fullscreen(full);
        const platform::Placement placement = menu->window().placement();
        for (int x = field.x; x < field.x + field.w; ++x) {
            const int n = placement.scale;
            click(at({x, y}, placement, n - 1, n - 1));
            EXPECT_EQ(menu->Edit2.state().caret(), unscaled[static_cast<std::size_t>(x - field.x)])
                << "menu pixel x " << x;
            EXPECT_TRUE(menu->Edit2.has_focus());
        }
        menu->window().set_fullscreen(false);
    }
}

} // namespace
} // namespace tessarin::menu::testing

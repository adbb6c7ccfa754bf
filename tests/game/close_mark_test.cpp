// The close mark: a click on the inner field of the boxed X in the top-right corner, less its
// first column and row (x 781..789, y 11..19), ends the program; the pixels around it do not.

#include "tests/game/game_screen_fixture.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace tessarin::game::testing {
namespace {

struct Click {
    int x;
    int y;
    bool ends;
};

// The four corners and the middle of the field; the field's first column and row and the
// outline's inner pixels just outside the other two edges, at both ends and the middle.
constexpr Click kClicks[] = {
    {781, 11, true},  {789, 19, true},  {781, 19, true},  {789, 11, true},  {785, 15, true},
    {780, 11, false}, {780, 15, false}, {780, 19, false}, {790, 11, false}, {790, 15, false},
    {790, 19, false}, {781, 10, false}, {785, 10, false}, {789, 10, false}, {781, 20, false},
    {785, 20, false}, {789, 20, false}, {778, 8, false},  {791, 21, false}, {400, 300, false},
};

class CloseMark : public GameScreenTest {};

TEST_F(CloseMark, OnlyTheInnerFieldLessItsFirstColumnAndRowEndsTheProgram) {
    // Without a real mouse the handler counts the click's own position.
    int mouse_x = -1;
    int mouse_y = -1;
    if (SDL_GetGlobalMouseState(&mouse_x, &mouse_y) != 0 || mouse_x != 0 || mouse_y != 0) {
        GTEST_SKIP() << "this video driver reports a mouse position";
    }
    for (const Click& click : kClicks) {
        SCOPED_TRACE("click at (" + std::to_string(click.x) + ", " + std::to_string(click.y) + ")");
        platform::Application app{"Tessarin"};
        std::optional<TForm1> screen;
        screen.emplace(app, pictures, fonts, zufall, "Tessarin", nullptr);
        screen->DXDraw1Click(click.x, click.y);
        EXPECT_EQ(app.terminated(), click.ends);
    }
}

// A finger is wider than the mark: a tap counts within the window's touch reach around the
// field, a click there does not, and a tap beyond the reach does not either.
TEST_F(CloseMark, ATapCountsWithinAFingersReachAroundTheField) {
    int mouse_x = -1;
    int mouse_y = -1;
    if (SDL_GetGlobalMouseState(&mouse_x, &mouse_y) != 0 || mouse_x != 0 || mouse_y != 0) {
        GTEST_SKIP() << "this video driver reports a mouse position";
    }
    int reach = 0;
    {
        platform::Application app{"Tessarin"};
        TForm1 screen(app, pictures, fonts, zufall, "Tessarin", nullptr);
        reach = screen.window().touch_reach();
    }
    if (reach == 0) {
        GTEST_SKIP() << "no touch reach here (the browser's program under node has no page)";
    }
    ASSERT_GE(reach, 10) << "a finger's reach of a few pixels only";
    struct Tap {
        int x;
        int y;
        bool touch;
        bool ends;
    };
    const Tap taps[] = {
        {780 - reach + 1, 15, true, true}, {789 + reach - 1, 19 + reach - 1, true, true},
        {785, 11 - reach, true, true},     {780 - reach + 1, 15, false, false},
        {780 - reach, 15, true, false},    {785, 20 + reach, true, false},
        {400, 300, true, false},
    };
    for (const Tap& tap : taps) {
        SCOPED_TRACE((tap.touch ? "tap at (" : "click at (") + std::to_string(tap.x) + ", " +
                     std::to_string(tap.y) + "), reach " + std::to_string(reach));
        platform::Application app{"Tessarin"};
        std::optional<TForm1> screen;
        screen.emplace(app, pictures, fonts, zufall, "Tessarin", nullptr);
        screen->DXDraw1Click(tap.x, tap.y, tap.touch);
        EXPECT_EQ(app.terminated(), tap.ends);
    }
}

} // namespace
} // namespace tessarin::game::testing

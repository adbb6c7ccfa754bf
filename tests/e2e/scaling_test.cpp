// The program on a large screen: both windows at a whole scale, centred, clicks mapped back
// to the frame's pixels (the close mark's edges included), and full screen in and out with
// F11. The scaled picture must be the unscaled one blown up, pixel for pixel.

#include "tests/e2e/program.h"

#include <gtest/gtest.h>
#include <thread>

namespace tessarin::e2e {
namespace {

constexpr int kScreenW = 3840;
constexpr int kScreenH = 2160;

// The screen's picture of a window, shrunk by `scale` (every scale x scale block must be one
// colour, or the result is empty).
std::optional<Image> shrunk(const Image& img, int scale) {
    Image out;
    out.width = img.width / scale;
    out.height = img.height / scale;
    out.pixels.resize(static_cast<std::size_t>(out.width * out.height));
    for (int y = 0; y < out.height * scale; ++y) {
        for (int x = 0; x < out.width * scale; ++x) {
            if (!(img.at(x, y) == img.at(x - x % scale, y - y % scale))) {
                return std::nullopt;
            }
        }
    }
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            out.pixels[static_cast<std::size_t>(y * out.width + x)] = img.at(x * scale, y * scale);
        }
    }
    return out;
}

Image window_picture(const XServer& x, const WindowGeometry& w) {
    return x.grab(w.x, w.y, w.width, w.height);
}

// The drawn start menu at a scale.
std::optional<WindowGeometry> wait_for_scaled_menu(const XServer& x, int scale) {
    const auto menu = wait_for_window(x, kMenuW * scale, kMenuH * scale);
    if (!menu || !wait_until([&] {
            return x.pixel(menu->x + 10 * scale, menu->y + 10 * scale) == kWhite &&
                   x.pixel(menu->x + 313 * scale, menu->y + 257 * scale) == kGreen;
        })) {
        return std::nullopt;
    }
    return menu;
}

// Two players through the scaled menu (clicks at the scaled places); the game screen once its
// board shows a pointer. A step that fails says which, with a screenshot in the run's folder.
std::optional<WindowGeometry> start_scaled_game(const XServer& x, const WindowGeometry& menu,
                                                int scale) {
    const auto fail = [&](const std::string& what) -> std::optional<WindowGeometry> {
        const auto shot = Program::scratch_dir("scaling-failure") / "screen.png";
        x.save_png(shot.string());
        ADD_FAILURE() << what << " at scale " << scale << " (screenshot " << shot.string() << ")";
        return std::nullopt;
    };
    x.click(menu.x + 344 * scale, menu.y + 264 * scale); // "2"
    if (!wait_until(
            [&] { return x.pixel(menu.x + 362 * scale, menu.y + 370 * scale) == kGreen; })) {
        return fail("Start did not appear after the click on \"2\"");
    }
    x.click(menu.x + 388 * scale, menu.y + 378 * scale); // Start
    const auto game = wait_for_window(x, kGameW * scale, kGameH * scale);
    if (!game) {
        return fail("no game screen after the click on Start");
    }
    if (!wait_until(
            [&] {
                const auto frame = shrunk(window_picture(x, *game), scale);
                return frame &&
                       read_board(*frame, WindowGeometry{0, 0, 0, kGameW, kGameH}).pointer_c;
            },
            20s)) {
        return fail("the game screen shows no board of whole blocks with a pointer");
    }
    return game;
}

// A rectangle in frame pixels.
struct Area {
    int x = 0, y = 0, w = 0, h = 0;
    bool holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// Polls until `area` of the frame, shown on the screen from (left, top) at `scale`, equals
// `expected` blown up, `skip` left out; the differing screen pixels of the last try.
int differing_from_blow_up(const XServer& x, int left, int top, const Image& expected, int scale,
                           Area area, Area skip = {}) {
    int differing = -1;
    wait_until(
        [&] {
            const Image img =
                x.grab(left + area.x * scale, top + area.y * scale, area.w * scale, area.h * scale);
            differing = 0;
            for (int y = 0; y < img.height; ++y) {
                for (int xx = 0; xx < img.width; ++xx) {
                    const int fx = area.x + xx / scale, fy = area.y + y / scale;
                    differing += skip.holds(fx, fy) || img.at(xx, y) == expected.at(fx, fy) ? 0 : 1;
                }
            }
            return differing == 0;
        },
        5000ms, 50ms);
    return differing;
}

// The whole game frame against `expected` blown up. The pointer's ring pulses, and a grab of the
// whole scaled frame can take longer than one phase of it (in a sanitized build certainly), so
// the pointer's cell is polled on its own, a small grab, until it shows the phase `expected`
// caught; the rest of the frame is still.
int differing_frame(const XServer& x, int left, int top, const Image& expected, int scale) {
    const Board board = read_board(expected, WindowGeometry{0, 0, 0, kGameW, kGameH});
    const Area cell{board.pointer_c * 60, board.pointer_r * 60, 60, 60};
    return differing_from_blow_up(x, left, top, expected, scale, {0, 0, kGameW, kGameH}, cell) +
           differing_from_blow_up(x, left, top, expected, scale, cell);
}

ProgramOptions with_scale(int scale) {
    ProgramOptions options;
    options.args = {"--scale", std::to_string(scale)};
    return options;
}

TEST(Scaling, DefaultScaleOnA4kScreenIsThreeWindowsCentredAndCloseMarkEdgesExact) {
    XServer x(kScreenW, kScreenH);
    Program program(&x);
    const auto menu = wait_for_scaled_menu(x, 3);
    ASSERT_TRUE(menu) << "no start menu at scale 3";
    EXPECT_EQ(menu->x, (kScreenW - 3 * kMenuW) / 2);
    EXPECT_EQ(menu->y, (kScreenH - 3 * kMenuH) / 2);
    const auto game = start_scaled_game(x, *menu, 3);
    ASSERT_TRUE(game) << "the scaled clicks on \"2\" and Start did not start the game";
    EXPECT_EQ(game->x, (kScreenW - 3 * kGameW) / 2);
    EXPECT_EQ(game->y, (kScreenH - 3 * kGameH) / 2);
    const auto frame = shrunk(window_picture(x, *game), 3);
    ASSERT_TRUE(frame) << "the game screen is not made of 3 x 3 blocks";

    // Just outside the close mark's field x 781..789, y 11..19, scaled: nothing happens.
    for (const auto& [px, py] : std::vector<std::pair<int, int>>{
             {781 * 3 - 1, 15 * 3}, {790 * 3, 15 * 3}, {785 * 3, 11 * 3 - 1}, {785 * 3, 20 * 3}}) {
        x.click(game->x + px, game->y + py);
        std::this_thread::sleep_for(150ms);
        EXPECT_TRUE(program.process().running()) << "a click at " << px << "," << py;
    }
    // The far inside corner: the last screen pixel of frame pixel (789, 19).
    x.click(game->x + 789 * 3 + 2, game->y + 19 * 3 + 2);
    EXPECT_EQ(program.process().wait_for_exit(5s), 0);
}

TEST(Scaling, FullScreenShowsTheUnscaledFrameBlownUpCentredAndGivesTheWindowBack) {
    XServer x(kScreenW, kScreenH);
    Program program(&x, with_scale(1));
    const auto menu = wait_for_scaled_menu(x, 1);
    ASSERT_TRUE(menu);
    const auto game = start_scaled_game(x, *menu, 1);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->x, (kScreenW - kGameW) / 2);
    const Image unscaled = window_picture(x, *game);

    x.xdotool({"key", "F11"});
    ASSERT_TRUE(wait_until([&] {
        const auto full = x.find_window(kScreenW, kScreenH);
        return full && full->x == 0 && full->y == 0;
    })) << "F11 did not make the game screen cover the screen";
    // 3840 x 2160 takes the frame at 3 (2400 x 1800), centred, black around.
    const int left = (kScreenW - 3 * kGameW) / 2;
    const int top = (kScreenH - 3 * kGameH) / 2;
    EXPECT_EQ(differing_frame(x, left, top, unscaled, 3), 0);
    const Image screen = x.grab();
    EXPECT_EQ(screen.count(0, 0, left, kScreenH, kBlack), left * kScreenH);
    EXPECT_EQ(screen.count(left + 3 * kGameW, 0, left, kScreenH, kBlack), left * kScreenH);
    EXPECT_EQ(screen.count(left, 0, 3 * kGameW, top, kBlack), 3 * kGameW * top);
    EXPECT_EQ(screen.count(left, top + 3 * kGameH, 3 * kGameW, top, kBlack), 3 * kGameW * top);

    x.xdotool({"key", "F11"});
    // The window gets its size and its place in two steps: wait for both.
    std::optional<WindowGeometry> back;
    EXPECT_TRUE(wait_until([&] {
        back = x.find_window(kGameW, kGameH);
        return back && back->x == game->x && back->y == game->y;
    })) << "F11 again did not give the window back its place";
    ASSERT_TRUE(back) << "F11 again did not give the window back its size";
    EXPECT_EQ(back->x, game->x);
    EXPECT_EQ(back->y, game->y);
    EXPECT_EQ(differing_frame(x, back->x, back->y, unscaled, 1), 0);

    // In full screen the close mark, at its scaled place, still ends the game.
    x.xdotool({"key", "F11"});
    ASSERT_TRUE(wait_until([&] { return x.find_window(kScreenW, kScreenH).has_value(); }));
    std::this_thread::sleep_for(200ms);
    x.click(left + 785 * 3, top + 15 * 3);
    EXPECT_EQ(program.process().wait_for_exit(5s), 0);
}

// Runs of the game at scale 1 and at scale 3 deal different boards; everything else on the
// game screen (background, labels and their text, the close mark) is the same picture.
TEST(Scaling, AScaledRunShowsTheSamePictureAsAnUnscaledOneOutsideTheBoard) {
    XServer x(kScreenW, kScreenH);
    Image pictures[2];
    for (const int scale : {1, 3}) {
        Program program(&x, with_scale(scale));
        const auto menu = wait_for_scaled_menu(x, scale);
        ASSERT_TRUE(menu) << "scale " << scale;
        const auto game = start_scaled_game(x, *menu, scale);
        ASSERT_TRUE(game) << "scale " << scale;
        std::this_thread::sleep_for(300ms);
        const auto frame = shrunk(window_picture(x, *game), scale);
        ASSERT_TRUE(frame) << "scale " << scale << ": not made of whole blocks";
        pictures[scale == 1 ? 0 : 1] = *frame;
        x.click(game->x + 785 * scale, game->y + 15 * scale);
        EXPECT_EQ(program.process().wait_for_exit(5s), 0);
    }
    const Image& one = pictures[0];
    const Image& three = pictures[1];
    ASSERT_EQ(three.width, kGameW);
    int differing = 0;
    for (int y = 0; y < kGameH; ++y) {
        for (int x0 = 0; x0 < kGameW; ++x0) {
            const bool board = x0 >= 60 && x0 < 540 && y >= 60 && y < 540;
            differing += !board && !(one.at(x0, y) == three.at(x0, y)) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
}

} // namespace
} // namespace tessarin::e2e

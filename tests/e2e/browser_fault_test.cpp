// The home page cannot be opened (no browser launcher on the machine): the error box shows
// with the game's title as caption, closes with its button, and the start menu works on.
// The X server serves no core fonts, as many desktops do not: the box is drawn by the game.

#include "tests/e2e/error_box_probe.h"
#include "tests/e2e/program.h"

#include <gtest/gtest.h>

namespace tessarin::e2e {
namespace {

TEST(BrowserFault, TheErrorBoxClosesAndTheMenuWorksOn) {
    XServer x;
    ProgramOptions options;
    options.launcher = false;
    Program program(&x, options);

    const auto box = wait_for_error_box(x);
    ASSERT_TRUE(box.has_value()) << "no error box appeared\n" << program.stderr_text();
    const auto titled = x.find_window("Tessarin");
    ASSERT_TRUE(titled.has_value()) << "no window carries the game's title";
    EXPECT_EQ(titled->id, box->id) << "the error box has the game's title as caption";
    EXPECT_FALSE(x.find_window(kMenuW, kMenuH).has_value())
        << "the menu shows only once its creation (and the box) is over";
    EXPECT_TRUE(program.process().running());
    EXPECT_EQ(program.stderr_text(), "") << "the message went to the box, not standard error";

    // The box shows its message: a light face with dark text on it, not a blank window.
    const Image shot = x.grab();
    const BoxLook look = look_of(shot, *box);
    EXPECT_GT(look.face, look.area / 2);
    EXPECT_GT(look.ink, 300) << "no text in the box";
    x.save_png((Program::scratch_dir("box").parent_path() / "error_box.png").string());

    // OK by the keyboard: the box goes, the menu comes.
    EXPECT_EQ(x.focused_window(), box->id) << "the box has the keyboard focus";
    ASSERT_TRUE(dismiss_with_return(x, *box)) << "the error box does not close";
    const auto menu = wait_for_menu(x);
    ASSERT_TRUE(menu.has_value()) << "the start menu did not show after the error box";

    // The menu works on: one player, Start, the game screen with its board.
    const auto game = start_game(x, *menu, 1);
    ASSERT_TRUE(game.has_value()) << "Start did not bring up the game screen";
    EXPECT_TRUE(program.opened().empty());
    EXPECT_EQ(x.mapped_windows().size(), 1U) << "only the game screen is left";

    EXPECT_EQ(click_close_mark(x, *game, program), 0);
}

} // namespace
} // namespace tessarin::e2e

// The home page cannot be opened (no browser launcher on the machine): the error box shows
// with the game's title as caption, closes with its button, and the start menu works on.

#include "tests/e2e/program.h"

#include <gtest/gtest.h>

namespace tessarin::e2e {
namespace {

bool is_program_window(const WindowGeometry& w) {
    return (w.width == kMenuW && w.height == kMenuH) || (w.width == kGameW && w.height == kGameH);
}

TEST(BrowserFault, TheErrorBoxClosesAndTheMenuWorksOn) {
    XServer x;
    ProgramOptions options;
    options.launcher = false;
    Program program(&x, options);

    std::optional<WindowGeometry> box;
    ASSERT_TRUE(wait_until([&] {
        for (const auto& w : x.mapped_windows()) {
            if (!is_program_window(w)) {
                box = w;
            }
        }
        return box.has_value();
    })) << "no error box appeared";
    const auto titled = x.find_window("Tessarin");
    ASSERT_TRUE(titled.has_value()) << "no window carries the game's title";
    EXPECT_EQ(titled->id, box->id) << "the error box has the game's title as caption";
    EXPECT_FALSE(x.find_window(kMenuW, kMenuH).has_value())
        << "the menu shows only once its creation (and the box) is over";
    EXPECT_TRUE(program.process().running());

    // OK by the keyboard: the box goes, the menu comes.
    x.xdotool({"key", "--window", std::to_string(box->id), "Return"});
    ASSERT_TRUE(wait_until([&] {
        for (const auto& w : x.mapped_windows()) {
            if (w.id == box->id) {
                return false;
            }
        }
        return true;
    })) << "the error box does not close";
    const auto menu = wait_for_menu(x);
    ASSERT_TRUE(menu.has_value()) << "the start menu did not show after the error box";

    // The menu works on: one player, Start, the game screen with its board.
    const auto game = start_game(x, *menu, 1);
    ASSERT_TRUE(game.has_value()) << "Start did not bring up the game screen";
    EXPECT_TRUE(program.opened().empty());
    EXPECT_EQ(x.mapped_windows().size(), 1U) << "only the game screen is left";

    x.click(game->x + kCloseX, game->y + kCloseY);
    const auto status = program.process().wait_for_exit(5000ms);
    ASSERT_TRUE(status.has_value()) << "the close mark did not end the program";
    EXPECT_EQ(*status, 0);
}

} // namespace
} // namespace tessarin::e2e

// The Windows program as shipped (the zip unpacked into a fresh folder), under Wine in a
// private X server: the start menu, one player with a typed name, the board, a held key, a
// take with the computer's answer, the close mark; and the error box when Windows has no
// program for the home page.

#include "tests/e2e/program.h"

#include <gtest/gtest.h>
#include <thread>

namespace tessarin::e2e {
namespace {

ProgramOptions under_wine() {
    ProgramOptions options;
    options.runner = {"bash", TESSARIN_WINE_RUN};
    return options;
}

// Runs a registry command in the tests' Wine profile; true when it succeeded.
bool wine_reg(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"bash", TESSARIN_WINE_RUN, "reg"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, {}) == 0;
}

// Windows without a program for web pages: the .html association is gone while the object
// lives, and comes back afterwards.
class NoHtmlAssociation {
public:
    NoHtmlAssociation() { wine_reg({"delete", "HKCR\\.html", "/f"}); }
    ~NoHtmlAssociation() {
        wine_reg({"add", "HKCR\\.html", "/ve", "/d", "htmlfile", "/f"});
        wine_reg({"add", "HKCR\\.html", "/v", "Content Type", "/d", "text/html", "/f"});
    }
    NoHtmlAssociation(const NoHtmlAssociation&) = delete;
    NoHtmlAssociation& operator=(const NoHtmlAssociation&) = delete;
};

// Wine keeps a few 1 x 1 windows of its own; only real ones count.
std::vector<WindowGeometry> visible_windows(const XServer& x) {
    std::vector<WindowGeometry> out;
    for (const auto& w : x.mapped_windows()) {
        if (w.width > 1 && w.height > 1) {
            out.push_back(w);
        }
    }
    return out;
}

TEST(WindowsProgram, MenuNameStartMoveTakeAndCloseMark) {
    XServer x;
    Program program(&x, under_wine());

    const auto menu = wait_for_menu(x);
    ASSERT_TRUE(menu.has_value()) << "the start menu was not drawn\n" << program.stderr_text();
    EXPECT_EQ(menu->x, (1024 - kMenuW) / 2);
    EXPECT_EQ(menu->y, (768 - kMenuH) / 2);
    // The home page went through the Windows shell to the default browser (Wine's hands it to
    // the Linux launcher, here the stand-in), as the file beside the program.
    EXPECT_TRUE(wait_until([&] {
        return program.opened().find("/tessarin-") != std::string::npos &&
               program.opened().find("about.html") != std::string::npos;
    })) << "the home page did not reach the browser: '"
        << program.opened() << "'";

    // "1", a name, Start.
    x.click(menu->x + 320, menu->y + 264);
    ASSERT_TRUE(wait_until([&] { return shows(x.grab(), *menu, 362, 370, kGreen); }))
        << "Start did not appear";
    x.type("Zoë");
    std::this_thread::sleep_for(300ms);
    x.click(menu->x + 388, menu->y + 378);
    const auto game = wait_for_window(x, kGameW, kGameH);
    ASSERT_TRUE(game.has_value()) << "no game screen";
    Board board;
    ASSERT_TRUE(wait_until([&] {
        board = read_board(x.grab(), *game);
        return board.pointer_c != 0;
    })) << "no pointer on the board";
    EXPECT_FALSE(x.find_window(kMenuW, kMenuH).has_value()) << "the menu hides itself";
    EXPECT_EQ(board.empties, 1);
    ASSERT_GE(board.pointer_c, 2);
    EXPECT_TRUE(board.empty[board.pointer_c - 1][board.pointer_r]) << "empty cell left of pointer";

    // A held key moves the pointer one cell (wrapping at column 8).
    const Board before = board;
    x.key_down("Right");
    const bool moved = wait_until([&] {
        board = read_board(x.grab(), *game);
        return board.pointer_c != before.pointer_c;
    });
    x.key_up("Right");
    ASSERT_TRUE(moved) << "the pointer did not move";
    EXPECT_EQ(board.pointer_c, before.pointer_c % 8 + 1);
    EXPECT_EQ(board.pointer_r, before.pointer_r);

    // Enter takes; the computer answers in the same frame, in the pointer's column.
    std::this_thread::sleep_for(300ms);
    const int take_c = board.pointer_c;
    const int row = board.pointer_r;
    x.key_down("Return");
    const bool taken = wait_until([&] {
        board = read_board(x.grab(), *game);
        return board.empty[take_c][row];
    });
    x.key_up("Return");
    ASSERT_TRUE(taken) << "the stone was not taken";
    EXPECT_EQ(board.empties, 3) << "the take and the computer's answer in one frame";
    EXPECT_EQ(board.pointer_c, take_c);
    EXPECT_NE(board.pointer_r, row);

    EXPECT_EQ(click_close_mark(x, *game, program, 10000ms), 0);
}

TEST(WindowsProgram, WithoutABrowserTheErrorBoxShowsAndTheMenuWorksOn) {
    const NoHtmlAssociation no_browser;
    XServer x;
    Program program(&x, under_wine());

    std::optional<WindowGeometry> box;
    ASSERT_TRUE(wait_until(
        [&] {
            for (const auto& w : visible_windows(x)) {
                if (!(w.width == kMenuW && w.height == kMenuH) &&
                    !(w.width == kGameW && w.height == kGameH)) {
                    box = w;
                }
            }
            return box.has_value();
        },
        20000ms))
        << "no error box appeared\n"
        << program.stderr_text();
    EXPECT_TRUE(program.opened().empty());
    x.focus_window(box->id);
    x.xdotool({"key", "--window", std::to_string(box->id), "Return"});
    ASSERT_TRUE(wait_until([&] {
        for (const auto& w : visible_windows(x)) {
            if (w.id == box->id) {
                return false;
            }
        }
        return true;
    })) << "the error box does not close";

    const auto menu = wait_for_menu(x);
    ASSERT_TRUE(menu.has_value()) << "the start menu did not show after the error box";
    const auto game = start_game(x, *menu, 1);
    ASSERT_TRUE(game.has_value()) << "Start did not bring up the game screen";
    EXPECT_EQ(click_close_mark(x, *game, program, 10000ms), 0);
}

} // namespace
} // namespace tessarin::e2e

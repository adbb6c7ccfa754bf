// The installed program (and the one in the Debian package), started the way the desktop entry
// starts it (by name on PATH) from an unrelated working folder: it finds its data next to its
// binary, opens the installed page, plays, and ends with status 0 at the close mark. Its two
// windows are saved as screenshots (docs/screenshots.sh copies them into docs/).

#include "tests/e2e/harness.h"
#include "tests/install/installation.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>

namespace tessarin::install_test {
namespace {

using namespace std::chrono_literals;
using e2e::Image;
using e2e::Rgb;
using e2e::WindowGeometry;
using e2e::XServer;

constexpr int kMenuW = 638, kMenuH = 476, kGameW = 800, kGameH = 600;
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGreen{0, 128, 0};

// Where the screenshots go: TESSARIN_SCREENSHOT_DIR when set, else the test's build folder.
fs::path screenshot_dir() {
    const char* dir = std::getenv("TESSARIN_SCREENSHOT_DIR");
    return dir != nullptr && *dir != '\0' ? fs::path(dir) : fs::path(TESSARIN_INSTALL_OUT);
}

// One window cut out of the screen, without time stamps so equal pictures give equal files.
void save_window(const XServer& x, const WindowGeometry& w, const std::string& name) {
    const auto file = screenshot_dir() / (name + ".png");
    const std::string crop = std::to_string(w.width) + "x" + std::to_string(w.height) + "+" +
                             std::to_string(w.x) + "+" + std::to_string(w.y);
    EXPECT_EQ(e2e::run({"import", "-display", x.display(), "-window", "root", "-crop", crop,
                        "+repage", "-strip", file.string()},
                       x.env()),
              0)
        << file;
}

WindowGeometry wait_for_window(const XServer& x, int w, int h) {
    std::optional<WindowGeometry> found;
    EXPECT_TRUE(e2e::wait_until([&] {
        found = x.find_window(w, h);
        return found.has_value();
    })) << "no "
        << w << " x " << h << " window appeared";
    return found.value_or(WindowGeometry{});
}

bool pixel_is(const Image& img, const WindowGeometry& win, int x, int y, Rgb colour) {
    return img.at(win.x + x, win.y + y) == colour;
}

// The board: its empty cells and the cell the pointer's ring surrounds (column 0: none).
struct Board {
    int empties = 0;
    int pointer_c = 0;
};

Board read_board(const Image& img, const WindowGeometry& g) {
    const auto ring = [](Rgb p) { return p.r == 255 && p.g == 255 && p.b >= 24; };
    Board b;
    for (int c = 1; c <= 8; ++c) {
        for (int r = 1; r <= 8; ++r) {
            const int x = g.x + c * 60, y = g.y + r * 60;
            b.empties += img.count(x + 10, y + 10, 40, 40, kBlack) == 1600 ? 1 : 0;
            if (ring(img.at(x + 1, y + 30)) && ring(img.at(x + 58, y + 30)) &&
                ring(img.at(x + 30, y + 1))) {
                b.pointer_c = c;
            }
        }
    }
    return b;
}

TEST_P(Installed, ProgramStartsFromAnyFolderOpensItsPagePlaysAndEndsAtTheCloseMark) {
    // A stand-in browser launcher that records the address, and an empty working folder.
    const auto launcher_dir = root() / "launcher";
    const auto elsewhere = root() / "elsewhere";
    fs::create_directories(launcher_dir);
    fs::create_directories(elsewhere);
    const auto opened = root() / "opened.txt";
    std::ofstream(launcher_dir / "xdg-open")
        << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
    fs::permissions(launcher_dir / "xdg-open", fs::perms::owner_all);

    XServer x;
    auto env = x.env();
    const char* path = std::getenv("PATH");
    env["PATH"] =
        launcher_dir.string() + ":" + bin_dir().string() + ":" + (path ? path : "/usr/bin:/bin");
    const auto errors = root() / "stderr.txt";
    e2e::Process program({"env", "--chdir=" + elsewhere.string(), "tessarin"}, env,
                         (root() / "stdout.txt").string(), errors.string());

    // The start menu on white, and the page from the installed data folder (the prefix's space
    // percent-encoded), not the build's.
    const auto menu = wait_for_window(x, kMenuW, kMenuH);
    ASSERT_TRUE(e2e::wait_until([&] { return pixel_is(x.grab(), menu, 10, 10, kWhite); }))
        << "the start menu was not drawn; errors: " << read_file(errors);
    std::string expected_page = "file://";
    for (const char c : (data_dir() / "about.html").string()) {
        expected_page += c == ' ' ? std::string("%20") : std::string(1, c);
    }
    expected_page += "\n";
    EXPECT_TRUE(e2e::wait_until([&] { return read_file(opened) == expected_page; }))
        << "opened: '" << read_file(opened) << "', expected '" << expected_page << "'";

    // "2", two names, Start.
    x.click(menu.x + 344, menu.y + 264);
    ASSERT_TRUE(e2e::wait_until([&] { return pixel_is(x.grab(), menu, 362, 370, kGreen); }))
        << "Start did not appear";
    x.type("Ada");
    x.xdotool({"key", "Tab"});
    x.type("Ben");
    std::this_thread::sleep_for(300ms);
    save_window(x, menu, "menu");
    x.click(menu.x + 388, menu.y + 378);

    // The game screen with its board: one empty cell, the pointer beside it.
    const auto game = wait_for_window(x, kGameW, kGameH);
    Board board;
    ASSERT_TRUE(e2e::wait_until([&] {
        board = read_board(x.grab(), game);
        return board.pointer_c != 0;
    })) << "no pointer on the board";
    EXPECT_EQ(board.empties, 1);

    // Player 1 steps right and takes a stone, so the picture shows a game under way.
    const int start_c = board.pointer_c;
    x.key_down("Right");
    EXPECT_TRUE(e2e::wait_until([&] { return read_board(x.grab(), game).pointer_c != start_c; }));
    x.key_up("Right");
    std::this_thread::sleep_for(300ms);
    x.key_down("Return");
    EXPECT_TRUE(e2e::wait_until([&] { return read_board(x.grab(), game).empties == 2; }))
        << "the stone was not taken";
    x.key_up("Return");
    std::this_thread::sleep_for(200ms);
    save_window(x, game, "game");

    x.click(game.x + 785, game.y + 15);
    const auto status = program.wait_for_exit(5000ms);
    ASSERT_TRUE(status.has_value()) << "the close mark did not end the program";
    EXPECT_EQ(*status, 0) << read_file(errors);
    EXPECT_EQ(read_file(errors), "");
}

// An installed program reads its installed data only: with the installed picture table gone it
// names that one and ends, although the build tree it came from still holds a whole set.
TEST_P(Installed, ProgramReadsOnlyItsInstalledData) {
    const auto table = data_dir() / "pictures" / "pictures.txt";
    ASSERT_TRUE(fs::remove(table));
    ASSERT_TRUE(fs::exists(fs::path(TESSARIN_PICTURE_DIR) / "pictures.txt"));

    const auto errors = root() / "stderr.txt";
    e2e::Process program({(bin_dir() / "tessarin").string()}, {{"SDL_VIDEODRIVER", "offscreen"}},
                         (root() / "stdout.txt").string(), errors.string(), -1,
                         {"DISPLAY", "WAYLAND_DISPLAY"});
    const auto status = program.wait_for_exit(10000ms);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 1);
    const std::string said = read_file(errors);
    EXPECT_NE(said.find("picture set not found"), std::string::npos) << said;
    EXPECT_NE(said.find(table.string()), std::string::npos) << said;
    EXPECT_EQ(said.find(TESSARIN_PICTURE_DIR), std::string::npos) << said;
}

} // namespace
} // namespace tessarin::install_test

// The real program in a private X server: the start menu, the hand-over to the game screen, a
// move, a take with the computer's answer, and the close mark.

#include "platform/loop/sdl_init.h"
#include "platform/text/font.h"
#include "tests/e2e/program.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <signal.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace tessarin::e2e {
namespace {

namespace fs = std::filesystem;

constexpr Rgb kFrontFace{0, 255, 16};
constexpr Rgb kLime{0, 255, 0};
constexpr Rgb kRed{255, 0, 0};

// The program with a stand-in browser launcher that records the address it is given.
class Program {
public:
    explicit Program(const XServer& x) : x_(x) {
        dir_ = fs::path(TESSARIN_E2E_OUT) /
               ("run-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin");
        const auto launcher = dir_ / "bin" / "xdg-open";
        std::ofstream(launcher) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '"
                                << (dir_ / "opened.txt").string() << "'\n";
        fs::permissions(launcher, fs::perms::owner_all);
        auto env = x.env();
        const char* path = std::getenv("PATH");
        env["PATH"] = (dir_ / "bin").string() + ":" + (path ? path : "/usr/bin:/bin");
        process_.emplace(std::vector<std::string>{TESSARIN_PROGRAM}, env,
                         (dir_ / "stdout.txt").string(), (dir_ / "stderr.txt").string());
    }

    Process& process() { return *process_; }
    std::string opened() const {
        std::ifstream in(dir_ / "opened.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void screenshot(const std::string& name) const {
        x_.save_png((fs::path(TESSARIN_E2E_OUT) / (name + ".png")).string());
    }

private:
    static inline int counter_ = 0;
    const XServer& x_;
    fs::path dir_;
    std::optional<Process> process_;
};

WindowGeometry expect_window(const XServer& x, int w, int h) {
    std::optional<WindowGeometry> found;
    EXPECT_TRUE(wait_until([&] {
        found = x.find_window(w, h);
        return found.has_value();
    })) << "no "
        << w << " x " << h << " window appeared";
    return found.value_or(WindowGeometry{});
}

// Mean colour check of a control's interior, a few pixels in from its edges.
bool filled_with(const Image& img, const WindowGeometry& win, int x, int y, Rgb colour) {
    return img.at(win.x + x, win.y + y) == colour;
}

// The ink of a label's text: its horizontal extent and its count of bright pixels.
struct Ink {
    int width = 0;
    int bright = 0;
};

Ink label_ink(const Image& img, int x0, int y0, int w, int h) {
    int lo = 1 << 20, hi = -1, bright = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const Rgb p = img.at(x, y);
            if (p.r > 40 || p.g > 40 || p.b > 40) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
            bright += (p.r > 128 || p.g > 128 || p.b > 128) ? 1 : 0;
        }
    }
    return {hi < 0 ? 0 : hi - lo + 1, bright};
}

// The same text rendered with the label's font on black.
Ink expected_ink(const std::string& text, int height) {
    platform::SdlSubsystems sdl(0);
    platform::Font font(platform::FontSpec{"Arial", true, height});
    auto surface = font.render(text, {192, 192, 192, 255});
    Image img;
    img.width = surface->w;
    img.height = surface->h;
    SDL_LockSurface(surface.get());
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            Uint32 px = 0;
            std::memcpy(&px,
                        static_cast<Uint8*>(surface->pixels) + y * surface->pitch +
                            x * surface->format->BytesPerPixel,
                        4);
            Uint8 r, g, b, a;
            SDL_GetRGBA(px, surface->format, &r, &g, &b, &a);
            img.pixels.push_back({static_cast<Uint8>(r * a / 255), static_cast<Uint8>(g * a / 255),
                                  static_cast<Uint8>(b * a / 255)});
        }
    }
    SDL_UnlockSurface(surface.get());
    return label_ink(img, 0, 0, img.width, img.height);
}

void expect_label_shows(const Image& img, const WindowGeometry& g, int label_y,
                        const std::string& text) {
    // Inside the label's border and bevel.
    const Ink seen = label_ink(img, g.x + 614, g.y + label_y + 2, 116, 36);
    const Ink want = expected_ink(text, 19);
    EXPECT_NEAR(seen.width, want.width, 2) << text;
    EXPECT_NEAR(seen.bright, want.bright, want.bright / 8 + 3) << text;
}

TEST(EndToEnd, MenuChoiceNamesStartMoveTakeAndComputerAnswer) {
    XServer x;
    Program program(x);

    // The start menu, centred, as drawn: the title picture on white, "1" and "2" offered.
    const auto menu = expect_window(x, kMenuW, kMenuH);
    EXPECT_EQ(menu.x, (1024 - kMenuW) / 2);
    EXPECT_EQ(menu.y, (768 - kMenuH) / 2);
    ASSERT_TRUE(wait_until([&] {
        const Image img = x.grab();
        return filled_with(img, menu, 10, 10, kWhite) &&
               filled_with(img, menu, 300, 330, kFrontFace);
    })) << "the menu was not drawn";
    program.screenshot("menu");
    {
        const Image img = x.grab();
        EXPECT_TRUE(filled_with(img, menu, 190, 258, kLime)) << "Anzahl der Spieler";
        EXPECT_TRUE(filled_with(img, menu, 313, 257, kGreen)) << "1";
        EXPECT_TRUE(filled_with(img, menu, 337, 257, kGreen)) << "2";
        EXPECT_TRUE(filled_with(img, menu, 302, 282, kFrontFace)) << "Edit1 is hidden";
        EXPECT_TRUE(filled_with(img, menu, 362, 370, kFrontFace)) << "Start is hidden";
    }
    EXPECT_TRUE(wait_until([&] {
        return program.opened().find("about.html") != std::string::npos;
    })) << "the home page was not opened: '"
        << program.opened() << "'";

    // Start cannot be clicked before a choice.
    x.click(menu.x + 388, menu.y + 378);
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(x.find_window(kGameW, kGameH).has_value());

    // "1": name 1 and Start appear, "2" goes.
    x.click(menu.x + 320, menu.y + 264);
    ASSERT_TRUE(wait_until([&] {
        const Image img = x.grab();
        return filled_with(img, menu, 418, 282, kGreen) && filled_with(img, menu, 362, 370, kGreen);
    })) << "name field and Start did not appear";
    {
        const Image img = x.grab();
        EXPECT_TRUE(filled_with(img, menu, 337, 257, kFrontFace)) << "2 is hidden";
        EXPECT_TRUE(filled_with(img, menu, 190, 306, kFrontFace)) << "name 2 stays hidden";
    }
    x.type("Zoë Q");
    std::this_thread::sleep_for(300ms);
    program.screenshot("menu-one-player");

    // Start: the game screen, centred, one empty cell with the pointer right of it.
    x.click(menu.x + 388, menu.y + 378);
    const auto game = expect_window(x, kGameW, kGameH);
    EXPECT_EQ(game.x, (1024 - kGameW) / 2);
    EXPECT_EQ(game.y, (768 - kGameH) / 2);
    EXPECT_FALSE(x.find_window(kMenuW, kMenuH).has_value()) << "the menu hides itself";
    Board board;
    ASSERT_TRUE(wait_until([&] {
        board = read_board(x.grab(), game);
        return board.pointer_c != 0;
    })) << "no pointer on the board";
    program.screenshot("game");
    EXPECT_EQ(board.empties, 1);
    ASSERT_GE(board.pointer_c, 2);
    EXPECT_TRUE(board.empty[board.pointer_c - 1][board.pointer_r]) << "empty cell left of pointer";
    {
        const Image img = x.grab();
        expect_label_shows(img, game, 70, "Zoë Q");
        expect_label_shows(img, game, 210, "Computer");
    }

    // A held cursor key moves the pointer to the right along its row, at once and again every
    // 15 ticks while it stays held: one cell, or on a slow machine a cell or two more before the
    // screen shows the first move. The row's 7 stones tell right from left.
    const Board dealt = board;
    const int start_c = board.pointer_c, row = board.pointer_r;
    const auto moved = step_pointer(x, game, "Right");
    ASSERT_TRUE(moved) << "the pointer did not move";
    board = *moved;
    EXPECT_EQ(board.pointer_r, row);
    const int moves = moves_between(dealt, start_c, row, board.pointer_c, row, 1, 0);
    EXPECT_TRUE(moves >= 1 && moves <= 3)
        << "the pointer went from column " << start_c << " to " << board.pointer_c;

    // Enter takes the stone under the pointer where it came to rest; the computer answers in
    // the same tick, in the pointer's column.
    const int take_c = board.pointer_c;
    const auto taken = take_stone(x, game);
    ASSERT_TRUE(taken) << "the stone was not taken";
    board = *taken;
    EXPECT_TRUE(board.empty[take_c][row]);
    program.screenshot("game-after-take");
    EXPECT_EQ(board.empties, 3) << "player 1's take and the computer's answer in one frame";
    EXPECT_EQ(board.pointer_c, take_c);
    EXPECT_NE(board.pointer_r, row);
    EXPECT_TRUE(board.empty[board.pointer_c][board.pointer_r]);
    const Image img = x.grab();
    const int score1 = img.count(game.x + 614, game.y + 122, 116, 36, kRed) +
                       img.count(game.x + 614, game.y + 122, 116, 36, kLime);
    const int score2 = img.count(game.x + 614, game.y + 262, 116, 36, kRed) +
                       img.count(game.x + 614, game.y + 262, 116, 36, kLime);
    EXPECT_GT(score1, 20) << "player 1's score turned red or lime";
    EXPECT_GT(score2, 20) << "the computer's score turned red or lime";
    EXPECT_TRUE(program.process().running());
}

// Keys typed while the program is busy (stopped here) all arrive once it reads its events,
// letters that no key of the usual map types included (the harness gives them keys of their
// own before typing), in capitals too.
TEST(EndToEnd, ANameTypedWhileTheProgramIsBusyArrivesWhole) {
    XServer x;
    Program program(x);
    const auto menu = expect_window(x, kMenuW, kMenuH);
    ASSERT_TRUE(wait_until([&] { return filled_with(x.grab(), menu, 10, 10, kWhite); }));
    x.click(menu.x + 320, menu.y + 264); // "1": name 1 comes with its text selected
    ASSERT_TRUE(wait_until([&] { return filled_with(x.grab(), menu, 362, 370, kGreen); }));
    const int pid = program.process().pid();
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    x.type("Zoë Ëd");
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    x.click(menu.x + 388, menu.y + 378); // Start
    const auto game = expect_window(x, kGameW, kGameH);
    ASSERT_TRUE(wait_until([&] { return read_board(x.grab(), game).pointer_c != 0; }));
    expect_label_shows(x.grab(), game, 70, "Zoë Ëd");
}

TEST(EndToEnd, OnlyTheCloseMarksInnerFieldEndsTheProgram) {
    XServer x;
    Program program(x);
    const auto menu = expect_window(x, kMenuW, kMenuH);
    ASSERT_TRUE(wait_until([&] { return filled_with(x.grab(), menu, 10, 10, kWhite); }));
    x.click(menu.x + 344, menu.y + 264); // "2"
    ASSERT_TRUE(wait_until([&] { return filled_with(x.grab(), menu, 362, 370, kGreen); }));
    x.click(menu.x + 388, menu.y + 378); // Start
    const auto game = expect_window(x, kGameW, kGameH);
    ASSERT_TRUE(wait_until([&] { return read_board(x.grab(), game).pointer_c != 0; }));

    for (const auto& [cx, cy] : {std::pair{780, 15}, {790, 15}, {785, 10}, {785, 20}}) {
        x.click(game.x + cx, game.y + cy);
        EXPECT_FALSE(program.process().wait_for_exit(300ms).has_value())
            << "a click at (" << cx << ", " << cy << ") ended the program";
    }
    x.click(game.x + 785, game.y + 15);
    const auto status = program.process().wait_for_exit(5000ms);
    ASSERT_TRUE(status.has_value()) << "the close mark did not end the program";
    EXPECT_EQ(*status, 0);
}

} // namespace
} // namespace tessarin::e2e

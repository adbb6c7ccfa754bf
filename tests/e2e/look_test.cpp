// The look switches of the command line reach the screen: --clear-stones shows every minus
// stone with its bar and white digits on the darker red, every plus stone with black digits;
// --still-pointer shows the same ring in every frame, where the default ring pulses.

#include "tests/e2e/program.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tessarin::e2e {
namespace {

constexpr Rgb kPlusFace{0, 255, 16};

struct CellLook {
    bool plus = false; // the face is the plus stones' green
    bool bar = false;  // a minus bar: columns whose ink is exactly rows 27..30
    int black_ink = 0; // pixels of black on the face
    int white_ink = 0; // pixels of white on the face
};

CellLook read_cell(const Image& img, const WindowGeometry& g, int c, int r) {
    const int x0 = g.x + c * 60;
    const int y0 = g.y + r * 60;
    const Rgb face = img.at(x0 + 6, y0 + 6);
    CellLook look;
    look.plus = face == kPlusFace;
    int bar_columns = 0;
    for (int x = 5; x <= 54; ++x) {
        bool bar = true;
        for (int y = 5; y <= 54; ++y) {
            const Rgb p = img.at(x0 + x, y0 + y);
            look.black_ink += p == kBlack ? 1 : 0;
            look.white_ink += p == kWhite ? 1 : 0;
            bar = bar && ((y >= 27 && y <= 30) ? p == kWhite : p == face);
        }
        bar_columns += bar ? 1 : 0;
    }
    look.bar = bar_columns == 9;
    return look;
}

// Every stone of the board, as the screen shows it; the empty cell left out.
std::vector<CellLook> stones_on_screen(const Image& img, const WindowGeometry& g,
                                       const Board& board) {
    std::vector<CellLook> cells;
    for (int c = 1; c <= 8; ++c) {
        for (int r = 1; r <= 8; ++r) {
            if (!board.empty[c][r]) {
                cells.push_back(read_cell(img, g, c, r));
            }
        }
    }
    return cells;
}

struct Started {
    std::optional<WindowGeometry> game;
    Board board;
};

Started start(const XServer& x) {
    Started s;
    const auto menu = wait_for_menu(x);
    if (!menu) {
        return s;
    }
    s.game = start_game(x, *menu, 2);
    if (s.game) {
        s.board = read_board(x.grab(), *s.game);
    }
    return s;
}

TEST(LookOnScreen, ClearStonesShowTheMinusBarAndDigitsForEveryVision) {
    for (const bool clear : {true, false}) {
        SCOPED_TRACE(clear ? "--clear-stones" : "the default look");
        XServer x;
        ProgramOptions options;
        if (clear) {
            options.args = {"--clear-stones"};
        }
        Program program(&x, options);
        const Started s = start(x);
        ASSERT_TRUE(s.game) << program.stderr_text();
        const Image img = x.grab();
        if (clear) {
            x.save_png((Program::scratch_dir("clear-stones") / "game.png").string());
        }
        const std::vector<CellLook> stones = stones_on_screen(img, *s.game, s.board);
        ASSERT_EQ(stones.size(), 63u);
        int plus = 0;
        for (const CellLook& stone : stones) {
            plus += stone.plus ? 1 : 0;
            if (clear) {
                EXPECT_EQ(stone.bar, !stone.plus) << "a minus bar on every minus stone, only there";
                EXPECT_GT(stone.plus ? stone.black_ink : stone.white_ink, 60)
                    << "black digits on green, white on red";
            } else {
                EXPECT_FALSE(stone.bar);
                EXPECT_EQ(stone.black_ink, 0);
                EXPECT_GT(stone.white_ink, 60) << "the original's white digits";
            }
        }
        EXPECT_GT(plus, 0);
        EXPECT_LT(plus, 63) << "a deal holds stones of both signs";
    }
}

// The ring's left edge, row by row: the pulse changes its blue from frame to frame.
std::vector<Rgb> ring_edge(const XServer& x, const WindowGeometry& g, const Board& b) {
    const Image img = x.grab(g.x + b.pointer_c * 60, g.y + b.pointer_r * 60, 4, 60);
    std::vector<Rgb> edge;
    for (int y = 0; y < 60; ++y) {
        edge.push_back(img.at(1, y));
    }
    return edge;
}

TEST(LookOnScreen, StillPointerShowsTheSameRingInEveryFrame) {
    for (const bool still : {false, true}) {
        SCOPED_TRACE(still ? "--still-pointer" : "the default pulse");
        XServer x;
        ProgramOptions options;
        if (still) {
            options.args = {"--still-pointer"};
        }
        Program program(&x, options);
        const Started s = start(x);
        ASSERT_TRUE(s.game) << program.stderr_text();
        std::set<std::vector<std::uint8_t>> rings;
        const auto grab_ring = [&] {
            std::vector<std::uint8_t> blues;
            for (const Rgb p : ring_edge(x, *s.game, s.board)) {
                EXPECT_TRUE(p.r == 255 && p.g == 255) << "yellow to white";
                blues.push_back(p.b);
            }
            rings.insert(blues);
        };
        if (!still) {
            // The pulse shows its frames one after the other, however slowly the machine runs.
            EXPECT_TRUE(wait_until([&] {
                grab_ring();
                return rings.size() >= 3;
            })) << rings.size()
                << " rings seen";
            continue;
        }
        // The pulse runs through its four frames in under half a second: 60 grabs over more
        // than a second and a half would see them all.
        for (int i = 0; i < 60; ++i) {
            grab_ring();
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        EXPECT_EQ(rings.size(), 1u);
        EXPECT_LT(rings.begin()->front(), rings.begin()->back())
            << "the first frame's ring: yellow at the top, white at the bottom";
    }
}

} // namespace
} // namespace tessarin::e2e

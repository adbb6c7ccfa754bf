// Enter still held when a take ends a game: the next game is dealt at once, and the held key
// must not take a stone in it for the player who opens it. Only a fresh press takes.

#include "game/labels.h"
#include "platform/loop/sdl_init.h"
#include "platform/text/font.h"
#include "tests/e2e/program.h"

#include <SDL.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace tessarin::e2e {
namespace {

struct Cell {
    int c = 0;
    int r = 0;
};

// From a fresh deal with player 1 to move: player 2 works down the pointer's column and the
// column of the empty cell left of it in turn, player 1 crosses between the two. The empty
// cell's column then empties with player 1's eighth take, the fifteenth in all, and that take
// ends the game. Every move is a single step.
std::vector<Cell> takes_to_end(const Board& dealt) {
    const int d = dealt.pointer_c;
    const int c0 = d - 1;
    int r = dealt.pointer_r;
    std::vector<Cell> takes{{d, r}};
    for (int i = 1; i <= 7; ++i) {
        r = r % 8 + 1;
        const int here = i % 2 == 1 ? d : c0;
        takes.push_back({here, r});
        takes.push_back({here == d ? c0 : d, r});
    }
    return takes;
}

// Whether the score label whose top is at `label_y` shows exactly "0", in red or in lime (the
// colour of the last score, which the new game keeps): the screen against the label drawn
// here with the game's own labels.
bool score_label_shows_zero(const Image& img, const WindowGeometry& game, int label_y) {
    platform::SdlSubsystems sdl(0);
    platform::FontCache fonts;
    for (const SDL_Color colour : {SDL_Color{255, 0, 0, 255}, SDL_Color{0, 255, 0, 255}}) {
        game::GameLabels labels(fonts);
        platform::Label& label = label_y == 120 ? labels.txt_punkte1 : labels.txt_punkte2;
        label.set_text("0");
        label.set_text_colour(colour);
        platform::SurfaceHandle drawn(
            SDL_CreateRGBSurfaceWithFormat(0, kGameW, kGameH, 32, SDL_PIXELFORMAT_XRGB8888));
        label.draw(*drawn);
        int differing = 0;
        for (int y = label_y; y < label_y + 40; ++y) {
            for (int x = 612; x < 732; ++x) {
                Uint32 pixel = 0;
                std::memcpy(&pixel,
                            static_cast<const Uint8*>(drawn->pixels) + y * drawn->pitch + x * 4, 4);
                Uint8 r = 0, g = 0, b = 0;
                SDL_GetRGB(pixel, drawn->format, &r, &g, &b);
                differing += img.at(game.x + x, game.y + y) == Rgb{r, g, b} ? 0 : 1;
            }
        }
        if (differing == 0) {
            return true;
        }
    }
    return false;
}

TEST(EndToEnd, EnterHeldThroughTheTakeThatEndsAGameTakesNothingInTheNext) {
    XServer x;
    Program program(&x);
    const auto menu = wait_for_menu(x);
    ASSERT_TRUE(menu) << "the start menu did not show";
    const auto game = start_game(x, *menu, 2);
    ASSERT_TRUE(game) << "the game screen did not show its board";
    const auto dealt = settled_board(x, *game);
    ASSERT_TRUE(dealt);
    ASSERT_EQ(dealt->empties, 1);

    const std::vector<Cell> takes = takes_to_end(*dealt);
    Board board = *dealt;
    for (std::size_t i = 0; i + 1 < takes.size(); ++i) {
        SCOPED_TRACE("take " + std::to_string(i + 1));
        ASSERT_TRUE(steer_to(x, *game, board, takes[i].c, takes[i].r))
            << "the pointer did not get there";
        const auto taken = take_stone(x, *game);
        ASSERT_TRUE(taken) << "the stone was not taken";
        ASSERT_EQ(taken->empties, static_cast<int>(i) + 2) << "the game ended early";
        board = *taken;
    }
    const Cell last = takes.back();
    ASSERT_TRUE(steer_to(x, *game, board, last.c, last.r));

    // The last take: Enter held for about 0.4 s, well past the first frame of the new game,
    // which is drawn by the tick after the take and so already reads the held key.
    const auto pressed = std::chrono::steady_clock::now();
    x.key_down("Return");
    const bool dealt_anew = wait_until([&] { return read_board(x.grab(), *game).empties <= 2; });
    std::this_thread::sleep_until(pressed + 400ms);
    x.key_up("Return");
    ASSERT_TRUE(dealt_anew) << "the take did not end the game";
    const auto next = settled_board(x, *game);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->empties, 1) << "the held Enter took a stone in the new game";
    const Image img = x.grab();
    EXPECT_TRUE(score_label_shows_zero(img, *game, 120)) << "player 1's score is not 0";
    EXPECT_TRUE(score_label_shows_zero(img, *game, 260)) << "player 2's score is not 0";

    // A fresh press takes for player 2, who opens the new game.
    const auto taken = take_stone(x, *game);
    ASSERT_TRUE(taken) << "a fresh Enter did not take";
    EXPECT_EQ(taken->empties, 2);
    EXPECT_TRUE(program.process().running());
}

} // namespace
} // namespace tessarin::e2e

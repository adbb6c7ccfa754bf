// The strong computer in the real program: started with --opponent strong, a one-player game
// in which every take of player 1 shows together with the computer's answer.

#include "tests/e2e/program.h"

#include <gtest/gtest.h>

namespace tessarin::e2e {
namespace {

// Holds Enter until the screen shows the pointer's cell taken and returns that first board,
// then lets go.
std::optional<Board> first_board_after_take(const XServer& x, const WindowGeometry& game,
                                            const Board& before) {
    const int c = before.pointer_c;
    const int r = before.pointer_r;
    std::optional<Board> seen;
    x.key_down("Return");
    wait_until(
        [&] {
            const Board b = read_board(x.grab(), game);
            if (b.empty[c][r]) {
                seen = b;
            }
            return seen.has_value();
        },
        10000ms, 1ms);
    x.key_up("Return");
    return seen;
}

TEST(EndToEnd, StrongOpponentAnswersInTheFrameOfTheTake) {
    XServer x;
    ProgramOptions options;
    options.args = {"--opponent", "strong"};
    Program program(&x, options);
    const auto menu = wait_for_menu(x);
    ASSERT_TRUE(menu) << program.stderr_text();
    const auto game = start_game(x, *menu, 1);
    ASSERT_TRUE(game);
    auto board = settled_board(x, *game);
    ASSERT_TRUE(board);
    ASSERT_EQ(board->empties, 1);

    // Player 1 opens on the stone under the pointer; after that the pointer rests on the
    // computer's emptied cell and player 1 steps right first. Three rounds: no line can
    // empty that early, so the game goes on.
    for (int round = 1; round <= 3; ++round) {
        if (round > 1) {
            board = step_pointer(x, *game, "Right");
            ASSERT_TRUE(board) << "round " << round << ": the pointer did not move";
        }
        const int c = board->pointer_c;
        const int r = board->pointer_r;
        const int empties = board->empties;
        const auto taken = first_board_after_take(x, *game, *board);
        ASSERT_TRUE(taken) << "round " << round << ": the stone was not taken";
        // The first frame with player 1's take already holds the computer's: a second empty
        // cell in the same column, where the pointer now stands.
        EXPECT_EQ(taken->empties, empties + 2) << "round " << round;
        EXPECT_EQ(taken->pointer_c, c) << "round " << round;
        EXPECT_NE(taken->pointer_r, r) << "round " << round;
        EXPECT_TRUE(taken->empty[taken->pointer_c][taken->pointer_r]) << "round " << round;
        board = settled_board(x, *game);
        ASSERT_TRUE(board);
        EXPECT_EQ(*board, *taken) << "round " << round << ": the board changed after the take";
    }
    EXPECT_EQ(click_close_mark(x, *game, program), 0);
}

} // namespace
} // namespace tessarin::e2e

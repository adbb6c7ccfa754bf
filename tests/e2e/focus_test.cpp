// The game screen losing and regaining the input focus, as when the player switches to another
// program and back: held keys must not stick, nothing ticks while another window has the
// focus, and the game goes on where it was. A click that comes with the focus counts.

#include "tests/e2e/program.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <thread>

namespace tessarin::e2e {
namespace {

// A window of another program, left of the game screen.
constexpr int kOtherX = 0, kOtherY = 0, kOtherW = 100, kOtherH = 80;

int game_pixels_changed(const Image& a, const Image& b, const WindowGeometry& game) {
    return a.differing(b, game.x, game.y, game.width, game.height);
}

// The pointer pulses as long as the game ticks: the window changes within a few frames.
bool game_ticks(const XServer& x, const WindowGeometry& game) {
    const Image first = x.grab();
    return wait_until([&] { return game_pixels_changed(first, x.grab(), game) > 0; }, 3000ms);
}

// The game window stops changing once the program has seen the focus go (SDL reports a focus
// loss a little later than X); true when two grabs apart by more than a pointer frame's time
// even at a slow frame rate are equal.
bool game_settles(const XServer& x, const WindowGeometry& game) {
    return wait_until(
        [&] {
            const Image before = x.grab();
            std::this_thread::sleep_for(400ms);
            return game_pixels_changed(before, x.grab(), game) == 0;
        },
        5000ms);
}

class FocusFaults : public ::testing::Test {
protected:
    void SetUp() override {
        const auto menu = wait_for_menu(x);
        ASSERT_TRUE(menu) << "the start menu did not show";
        const auto shown = start_game(x, *menu, 2);
        ASSERT_TRUE(shown) << "the game screen did not show its board";
        game = *shown;
        other = x.create_window(kOtherX, kOtherY, kOtherW, kOtherH);
        ASSERT_EQ(x.focused_window(), game.id) << "the game screen takes the focus when shown";
    }

    Board board() const { return read_board(x.grab(), game); }

    XServer x;
    Program program{&x};
    WindowGeometry game;
    unsigned long other = 0;
};

TEST_F(FocusFaults, KeysHeldWhileTheFocusComesAndGoesDoNotStick) {
    const int start_c = board().pointer_c;
    x.key_down("Right");
    x.key_down("l");
    ASSERT_TRUE(wait_until([&] { return board().pointer_c != start_c; }))
        << "held keys did not move the pointer";

    // Away and back again and again with both keys held: some returns come before the
    // program has even heard of the loss, others well after it.
    for (int i = 0; i < 10; ++i) {
        const auto gap = i % 2 == 0 ? 40ms : 300ms;
        x.focus_window(other);
        std::this_thread::sleep_for(gap);
        x.focus_window(game.id);
        std::this_thread::sleep_for(gap);
    }
    // Released while the other window has the focus: the game never sees these releases.
    x.focus_window(other);
    std::this_thread::sleep_for(100ms);
    x.key_up("Right");
    x.key_up("l");
    x.focus_window(game.id);
    ASSERT_TRUE(game_ticks(x, game)) << "the game did not run again after the focus returned";

    // The pointer stays where it is for a good second: no key is held any more.
    const Board rest = board();
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(100ms);
        const Board now = board();
        ASSERT_EQ(now.pointer_c, rest.pointer_c) << "a released key still moves the pointer";
        ASSERT_EQ(now.pointer_r, rest.pointer_r);
    }

    // And the keys work as before.
    x.key_down("Right");
    const bool moved = wait_until([&] { return board().pointer_c != rest.pointer_c; });
    x.key_up("Right");
    EXPECT_TRUE(moved) << "the cursor key no longer moves the pointer";
    EXPECT_TRUE(program.process().running());
}

TEST_F(FocusFaults, NothingTicksWhileAnotherWindowHasTheFocusAndTheGameGoesOnWhereItWas) {
    ASSERT_TRUE(game_ticks(x, game)) << "the pointer does not pulse while the game has the focus";
    const Board before = board();

    x.focus_window(other);
    ASSERT_TRUE(game_settles(x, game)) << "the game keeps drawing without the focus";
    // A second without the focus, keys pressed in the other window included: not one pixel
    // of the game window changes.
    const Image still = x.grab();
    for (int i = 0; i < 10; ++i) {
        if (i == 2) {
            x.key_down("Right");
            x.key_down("Return");
        }
        if (i == 6) {
            x.key_up("Right");
            x.key_up("Return");
        }
        std::this_thread::sleep_for(100ms);
        ASSERT_EQ(game_pixels_changed(still, x.grab(), game), 0)
            << "the game window changed " << (i + 1) * 100 << " ms after it lost the focus";
    }
    EXPECT_EQ(read_board(still, game), before) << "the board changed while it lost the focus";

    // Back: the pulse runs again, from the same board; a cursor key moves on from there, to
    // the right along the row (a slow screen may catch it a cell or two further).
    x.focus_window(game.id);
    ASSERT_TRUE(game_ticks(x, game)) << "the game did not run again after the focus returned";
    EXPECT_EQ(board(), before);
    const auto after = step_pointer(x, game, "Right");
    ASSERT_TRUE(after) << "the cursor key no longer moves the pointer";
    EXPECT_EQ(after->pointer_r, before.pointer_r);
    const int moves = moves_between(before, before.pointer_c, before.pointer_r, after->pointer_c,
                                    before.pointer_r, 1, 0);
    EXPECT_TRUE(moves >= 1 && moves <= 3)
        << "the pointer went from column " << before.pointer_c << " to " << after->pointer_c;
    EXPECT_TRUE(program.process().running());
}

// The program reads the focus coming back and a click in one go, as when it was busy while
// the player clicked it (or, under load, the first click right after the menu appears): the
// click counts.
TEST(FocusArrival, AClickThatComesWithTheFocusCounts) {
    XServer x;
    Program program(&x);
    const auto menu = wait_for_menu(x);
    ASSERT_TRUE(menu) << "the start menu did not show";
    const unsigned long other = x.create_window(kOtherX, kOtherY, kOtherW, kOtherH);
    x.focus_window(other);

    const int pid = program.process().pid();
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    x.focus_window(menu->id);
    x.click(menu->x + 344, menu->y + 264); // "2"
    ASSERT_EQ(kill(pid, SIGCONT), 0);

    EXPECT_TRUE(wait_until([&] { return x.pixel(menu->x + 362, menu->y + 370) == kGreen; }))
        << "the click on \"2\" that came with the focus was lost: Start did not appear";
}

} // namespace
} // namespace tessarin::e2e

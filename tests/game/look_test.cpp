// The player's look of the board: the clear stones show on every cell whatever the game does
// to it, and the still pointer holds its first frame; neither changes what the rules see.

#include "game/board_view.h"
#include "game/look.h"
#include "tests/game/game_screen_fixture.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace tessarin::game::testing {
namespace {

int mixed(int c, int r) {
    const int v = (c * 3 + r) % 11 + 1;
    return (c + r) % 2 == 0 ? -v : v;
}

class LookTest : public GameScreenTest {
protected:
    // Every stone sprite shows the picture of its value from the set asked for.
    ::testing::AssertionResult stones_show(bool clear) const {
        for (int c = 1; c <= 8; ++c) {
            for (int r = 1; r <= 8; ++r) {
                const TStein& stein = form.board_view().stein(c, r);
                const std::string want = BoardView::picture_name(state().feld(c, r), clear);
                if (stein.wert != state().feld(c, r) || stein.picture->name() != want) {
                    return ::testing::AssertionFailure()
                           << "(" << c << ", " << r << ") shows " << stein.picture->name()
                           << " for " << state().feld(c, r) << ", not " << want;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(LookTest, ClearStonesShowOnEveryCellThroughTakesAndDealsAndBack) {
    deal(mixed, 3, 2);
    deal(mixed, 5, 6);
    start();
    EXPECT_TRUE(stones_show(false)) << "the original look is the default";
    form.set_look({.clear_stones = true});
    EXPECT_TRUE(stones_show(true));
    ASSERT_TRUE(play_to_end([&] { ASSERT_TRUE(stones_show(true)); }));
    EXPECT_TRUE(stones_show(true)) << "after the new deal";
    form.set_look({});
    EXPECT_TRUE(stones_show(false));
}

// The same takes give the same states with either look: the rules never see it.
TEST_F(LookTest, TheLookChangesNothingTheRulesSee) {
    deal(mixed, 3, 2);
    deal(mixed, 5, 6);
    start();
    std::vector<rules::GameState> plain;
    ASSERT_TRUE(play_to_end([&] { plain.push_back(state()); }));

    deal(mixed, 3, 2);
    deal(mixed, 5, 6);
    TForm1 other{application, pictures, fonts, zufall, "Tessarin", nullptr};
    other.set_look({.clear_stones = true, .still_pointer = true});
    other.FormCreate();
    other.spieler_setzen(2, "Eins", "Zwei");
    EXPECT_EQ(other.board_view().stein(1, 1).picture->name(),
              BoardView::picture_name(other.state().feld(1, 1), true))
        << "a look set before the first deal shows with it";
    // Steered exactly as the first form was: the same states after every take.
    std::size_t i = 0;
    for (const rules::GameState& want : plain) {
        const Zelle ziel{want.spalte, want.zeile};
        rules::Input steer;
        (other.state().am_zug == 1 ? steer.right : steer.down) = true;
        for (int n = 0;
             n < 400 && (other.state().spalte != ziel.c || other.state().zeile != ziel.r); ++n) {
            other.DXTimer1Timer(steer);
        }
        other.DXTimer1Timer({.button1 = true});
        EXPECT_EQ(other.state(), want) << "take " << ++i;
    }
}

TEST_F(LookTest, StillPointerHoldsItsFirstFrameWhilePulsingRunsThroughAllFour) {
    deal(mixed, 3, 2);
    start();
    std::set<int> pulsing;
    for (int i = 0; i < 200; ++i) {
        tick();
        pulsing.insert(form.board_view().zeiger().animation.frame());
    }
    EXPECT_EQ(pulsing, (std::set<int>{0, 1, 2, 3}));

    form.set_look({.still_pointer = true});
    for (int i = 0; i < 200; ++i) {
        tick(i % 50 == 0 ? rules::Input{.right = true} : rules::Input{});
        ASSERT_EQ(form.board_view().zeiger().animation.frame(), 0) << "tick " << i;
    }
    form.set_look({});
    std::set<int> again;
    for (int i = 0; i < 200; ++i) {
        tick();
        again.insert(form.board_view().zeiger().animation.frame());
    }
    EXPECT_EQ(again.size(), 4u) << "the pulse comes back";
}

} // namespace
} // namespace tessarin::game::testing

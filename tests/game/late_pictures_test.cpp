// A game screen made before its pictures have come (the browser's start menu shows first): the
// sprites come with the board as it stands then, the pointer's animation as far on as the
// ticks since the deal took it, as if the pictures had been there from the start.

#include "game/board_view.h"
#include "tests/game/game_screen_fixture.h"

#include <gtest/gtest.h>

namespace tessarin::game::testing {
namespace {

int mixed(int c, int r) {
    const int v = (c * 5 + r) % 11 + 1;
    return (c + r) % 3 == 0 ? -v : v;
}

class LatePictures : public GameScreenTest {
protected:
    // The sprites of both forms show the same board and the same pointer frame.
    static ::testing::AssertionResult same_sprites(const TForm1& a, const TForm1& b) {
        for (int c = 1; c <= 8; ++c) {
            for (int r = 1; r <= 8; ++r) {
                const TStein& x = a.board_view().stein(c, r);
                const TStein& y = b.board_view().stein(c, r);
                if (x.wert != y.wert || x.picture->name() != y.picture->name()) {
                    return ::testing::AssertionFailure()
                           << "(" << c << ", " << r << "): " << x.picture->name() << " and "
                           << y.picture->name();
                }
            }
        }
        const TZeiger& x = a.board_view().zeiger();
        const TZeiger& y = b.board_view().zeiger();
        if (x.x != y.x || x.y != y.y || x.animation.position != y.animation.position) {
            return ::testing::AssertionFailure()
                   << "pointer at (" << x.x << ", " << x.y << ") frame position "
                   << x.animation.position << " and (" << y.x << ", " << y.y << ") "
                   << y.animation.position;
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(LatePictures, TheSpritesComeAsIfThePicturesHadBeenThere) {
    deal(mixed, 3, 2);
    deal(mixed, 3, 2); // the same deal for the form without pictures
    start();
    TForm1 late{application, fonts, zufall, "Tessarin", nullptr};
    late.set_look({.clear_stones = true});
    form.set_look({.clear_stones = true});
    late.FormCreate();
    late.spieler_setzen(2, "Eins", "Zwei");
    EXPECT_FALSE(late.has_pictures());
    // Ticks and takes without pictures: the rules go on, the labels follow.
    ASSERT_TRUE(take_at({state().spalte + 2, state().zeile}));
    for (int i = 0; i < 7; ++i) {
        tick();
    }
    const Zelle ziel{late.state().spalte + 2, late.state().zeile};
    rules::Input steer{.right = true};
    for (int n = 0; n < 400 && late.state().spalte != ziel.c; ++n) {
        late.DXTimer1Timer(steer);
    }
    late.DXTimer1Timer({.button1 = true});
    for (int i = 0; i < 7; ++i) {
        late.DXTimer1Timer({});
    }
    ASSERT_EQ(late.state(), state()) << "the same takes give the same state without pictures";
    EXPECT_EQ(late.labels().txt_punkte1.text(), form.labels().txt_punkte1.text());

    late.take_pictures(pictures);
    EXPECT_TRUE(late.has_pictures());
    EXPECT_TRUE(same_sprites(late, form));
}

} // namespace
} // namespace tessarin::game::testing

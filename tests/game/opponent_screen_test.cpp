// The game screen lets the computer it was given answer player 1's take, in the tick of the
// take: greedy by default, the strong one where start-up chose it.

#include "game/game_screen.h"
#include "platform/draw/picture_set.h"
#include "platform/loop/application.h"
#include "platform/text/font.h"
#include "rules/rules.h"
#include "tests/platform/support/offscreen_video.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace tessarin::game {
namespace {

class OpponentScreen : public platform::testing::OffscreenVideo {
protected:
    platform::PictureSet pictures{TESSARIN_PICTURE_DIR};
    platform::FontCache fonts;
    platform::Application application{"Tessarin"};
};

// Over seeded first deals, player 1 takes the stone under the pointer; the computer's row is
// the one its own opponent chooses after that take. Some deals tell the two apart.
TEST_F(OpponentScreen, TheChosenComputerAnswersInTheTickOfTheTake) {
    int verschieden = 0;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        int zeile[2] = {};
        for (const auto art : {rules::OpponentKind::greedy, rules::OpponentKind::strong}) {
            SCOPED_TRACE("seed " + std::to_string(seed) +
                         (art == rules::OpponentKind::greedy ? ", greedy" : ", strong"));
            rules::SeededRandom zufall(seed);
            std::optional<TForm1> form;
            if (art == rules::OpponentKind::greedy) {
                form.emplace(application, pictures, fonts, zufall, "Tessarin", nullptr);
            } else {
                form.emplace(application, pictures, fonts, zufall, "Tessarin", nullptr, art);
            }
            form->FormCreate();
            form->spieler_setzen(1, "Eins", "Computer");

            rules::GameState nach_der_nahme = form->state();
            nach_der_nahme.feld(nach_der_nahme.spalte, nach_der_nahme.zeile) = 0;
            nach_der_nahme.am_zug = 2;
            rules::Opponent gegner(art);
            const rules::SearchResult erwartet = gegner.wahl(nach_der_nahme);

            form->DXTimer1Timer(rules::Input{false, false, false, false, true});
            EXPECT_EQ(form->state().am_zug, 1);
            EXPECT_EQ(form->state().spalte, erwartet.spalte);
            EXPECT_EQ(form->state().zeile, erwartet.zeile);
            EXPECT_EQ(form->state().feld(erwartet.spalte, erwartet.zeile), 0);
            zeile[art == rules::OpponentKind::greedy ? 0 : 1] = form->state().zeile;
        }
        verschieden += zeile[0] != zeile[1] ? 1 : 0;
    }
    EXPECT_GT(verschieden, 0) << "no deal where strong and greedy answer differently";
}

} // namespace
} // namespace tessarin::game

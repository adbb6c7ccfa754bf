#include "rules/rules.h"
#include "tests/rules/support/board_text.h"
#include "tests/rules/support/scripted_random.h"

#include <array>
#include <gtest/gtest.h>

namespace tessarin::rules {
namespace {

using testing::brett;
using testing::ScriptedRandom;

struct WahlFall {
    const char* name;
    std::array<int, 8> spalte; // rows 1..8 of the pointer's column, 0 = empty
    int zeile;                 // the row the computer takes
    friend void PrintTo(const WahlFall& f, std::ostream* os) { *os << f.name; }
};

class ComputerChoice : public ::testing::TestWithParam<WahlFall> {};

TEST_P(ComputerChoice, TakesTheHighestStoneTopmostAmongEquals) {
    const WahlFall& f = GetParam();
    // Column 1 keeps a stone in every row, so the take never ends the game here.
    GameState state;
    for (int r = 1; r <= 8; ++r) {
        state.feld(1, r) = 1;
    }
    state.spalte = 5;
    state.zeile = 1;
    for (int r = 1; r <= 8; ++r) {
        state.feld(5, r) = f.spalte[static_cast<std::size_t>(r - 1)];
    }
    state.am_zug = 2;
    state.punkte2 = 1;
    state.sperre = 9;
    ScriptedRandom zufall;
    Effects effekte;
    const int stein = state.feld(5, f.zeile);

    EXPECT_FALSE(Computerspieler(state, zufall, effekte));
    EXPECT_EQ(state.zeile, f.zeile);
    EXPECT_EQ(state.spalte, 5);
    EXPECT_EQ(state.feld(5, f.zeile), 0);
    EXPECT_EQ(state.punkte2, 1 + stein);
    EXPECT_EQ(state.punkte1, 0);
    EXPECT_EQ(state.am_zug, 1);
    EXPECT_EQ(state.sperre, 9); // the computer leaves the cool-down alone
    const std::string text = std::to_string(1 + stein);
    EXPECT_EQ(effekte, (Effects{LabelText{Label::txt_punkte2, text},
                                LabelColour{Label::txt_punkte2, punkte_farbe(1 + stein)},
                                CellPicture{5, f.zeile, "leer"}, PointerMoved{300, f.zeile * 60}}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Columns, ComputerChoice, ::testing::Values(
    WahlFall{"HighestTopmost",         {0, 5, 0, 11, 0, 0, 11, 0}, 4},
    WahlFall{"AllNegativeClosestToZero", {-3, 0, -8, 0, -1, -1, -11, 0}, 5},
    WahlFall{"OnlyMinusEleven",        {0, 0, 0, 0, 0, 0, 0, -11}, 8},
    WahlFall{"FullColumnBestAtBottom", {1, 2, 3, 4, 5, 6, 7, 8}, 8},
    WahlFall{"PointerCellAlreadyEmpty", {0, -2, 0, 0, 0, 0, 0, 0}, 2}
), [](const auto& fall) { return std::string(fall.param.name); });
// clang-format on

// Player 1 takes; the computer answers in the same tick and takes the last stone of its new
// row: the game ends, player 1 lost, and player 1 opens the next game. The tick goes on to
// draw.
TEST(ComputerEndsAGame, CountedAndTheTickStillDraws) {
    GameState state =
        brett({" .  .  .  .  .  .  .  .", " .  .  . [2] 1  .  .  .", " .  .  .  .  .  .  .  .",
               " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  .",
               " .  .  .  9  .  .  .  .", " .  .  .  .  .  .  .  ."});
    state.anzahl_spieler = 1;
    ScriptedRandom zufall;
    zufall.weiter(testing::deal_skript(std::vector<int>(64, -4), 0, 0));
    Effects effekte;

    const TaktErgebnis takt =
        regeltakt(state, Input{false, false, false, false, true}, zufall, effekte);
    EXPECT_TRUE(takt.spiel_beendet);
    EXPECT_TRUE(takt.zeichnen);
    EXPECT_EQ(state.level, 1); // lost at level 1
    EXPECT_EQ(state.verloren, 1);
    EXPECT_EQ(state.spiel, 2);
    EXPECT_EQ(state.am_zug, 1);
    EXPECT_EQ(state.spalte, 2); // the new deal's start cell
    EXPECT_EQ(state.zeile, 1);
    // Player 1's take and the computer's take, then the series labels and the deal.
    EXPECT_EQ(effekte.at(2), (Effect{CellPicture{4, 2, "leer"}}));
    EXPECT_EQ(effekte.at(3), (Effect{LabelText{Label::txt_punkte2, "9"}}));
    EXPECT_EQ(effekte.at(5), (Effect{CellPicture{4, 7, "leer"}}));
    EXPECT_EQ(effekte.at(6), (Effect{PointerMoved{240, 420}}));
}

// Player 1's take that empties the column ends the game in the rules step: the computer does
// not move in that tick (its column would be empty) and no frame is drawn. The computer opens
// the new game in the next tick.
TEST(ComputerNeverChoosesFromAnEmptyColumn, Player1sEndingTakeStopsTheTick) {
    GameState state =
        brett({" .  .  .  .  .  .  .  .", " .  .  . [2] 1  .  .  .", " .  .  .  .  .  .  .  .",
               " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  .",
               " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  ."});
    state.anzahl_spieler = 1;
    ScriptedRandom zufall;
    std::vector<int> werte(64, 3);
    werte[3 * 8 + 5] = 10; // column 4, row 6
    zufall.weiter(testing::deal_skript(werte, 2, 0));
    Effects effekte;

    const TaktErgebnis takt =
        regeltakt(state, Input{false, false, false, false, true}, zufall, effekte);
    EXPECT_TRUE(takt.spiel_beendet);
    EXPECT_FALSE(takt.zeichnen);
    EXPECT_EQ(state.gewonnen, 1);
    EXPECT_EQ(state.am_zug, 2);
    EXPECT_EQ(state.punkte2, 0); // the computer has not moved yet
    int leer = 0;
    for (const auto& spalte : state.wert) {
        for (const int v : spalte) {
            leer += v == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(leer, 1); // the new board as dealt

    effekte.clear();
    const TaktErgebnis naechster = regeltakt(state, Input{}, zufall, effekte);
    EXPECT_FALSE(naechster.spiel_beendet);
    EXPECT_EQ(state.punkte2, 10);
    EXPECT_EQ(state.zeile, 6);
    EXPECT_EQ(state.am_zug, 1);
}

TEST(ComputerNeverChoosesFromAnEmptyColumn, AskedAnywayItLeavesEverything) {
    GameState state =
        brett({" 1  .  .  .  .  .  .  .", " .  .  . [.] .  .  .  .", " .  .  .  .  .  .  .  .",
               " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  .",
               " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  ."});
    state.am_zug = 2;
    const GameState vorher = state;
    ScriptedRandom zufall;
    Effects effekte;
    EXPECT_FALSE(Computerspieler(state, zufall, effekte));
    EXPECT_EQ(state, vorher);
    EXPECT_TRUE(effekte.empty());
}

} // namespace
} // namespace tessarin::rules

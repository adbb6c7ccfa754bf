#include "rules/rules.h"
#include "tests/rules/support/board_text.h"
#include "tests/rules/support/screen_model.h"
#include "tests/rules/support/scripted_random.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tessarin::rules {
namespace {

using testing::als_text;
using testing::brett;
using testing::ScriptedRandom;

constexpr Input kNehmen{false, false, false, false, true};

// Scripts one deal: every stone 5, the start cell at column 3, row 6, pointer on (4, 6).
void naechster_deal(ScriptedRandom& zufall) {
    zufall.weiter(testing::deal_skript(std::vector<int>(64, 5), 2, 5));
}

TEST(Take, MoveAndTakeInTheSameTick) {
    GameState state =
        brett({" .  .  .  .  .  .  .  .", " . [4] .  . -6  .  .  .", " .  .  .  .  3  .  .  .",
               " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  .",
               " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  ."});
    ScriptedRandom zufall;
    Effects effekte;
    EXPECT_FALSE(regelschritt(state, Input{false, false, false, true, true}, zufall, effekte));
    EXPECT_EQ(als_text(state), als_text({" .  .  .  .  .  .  .  .", " .  4  .  . [.] .  .  .",
                                         " .  .  .  .  3  .  .  .", " .  .  .  .  .  .  .  .",
                                         " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  .",
                                         " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  ."}));
    EXPECT_EQ(state.punkte1, -6);
    EXPECT_EQ(state.am_zug, 2);
    EXPECT_EQ(state.sperre, 15);
    EXPECT_EQ(effekte,
              (Effects{PointerMoved{300, 120}, LabelText{Label::txt_punkte1, "-6"},
                       LabelColour{Label::txt_punkte1, clRed}, CellPicture{5, 2, "leer"}}));
}

TEST(Take, NotGatedByTheCoolDownAndCreditedToThePlayerToMove) {
    GameState state =
        brett({" .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  .",
               " .  .  . [9] 7  .  .  .", " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  .",
               " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  ."});
    state.am_zug = 2;
    state.sperre = 14;
    state.punkte2 = 3;
    ScriptedRandom zufall;
    Effects effekte;
    EXPECT_FALSE(regelschritt(state, kNehmen, zufall, effekte));
    EXPECT_EQ(state.feld(4, 4), 0);
    EXPECT_EQ(state.punkte2, 12);
    EXPECT_EQ(state.punkte1, 0);
    EXPECT_EQ(state.am_zug, 1);
    EXPECT_EQ(state.sperre, 15);
}

TEST(Take, OnAnEmptyCellDoesNothing) {
    GameState state =
        brett({" 1  .  .  .  .  .  .  .", " .  . [.] 2  .  .  .  .", " .  .  3  .  .  .  .  .",
               " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  .",
               " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  ."});
    state.sperre = -3;
    state.punkte1 = 4;
    const GameState vorher = state;
    ScriptedRandom zufall;
    Effects effekte;
    EXPECT_FALSE(regelschritt(state, kNehmen, zufall, effekte));
    EXPECT_EQ(state, vorher);
    EXPECT_TRUE(effekte.empty());
}

TEST(Take, ButtonKeptHeldAfterATakeTakesNothingMore) {
    GameState state =
        brett({" .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  .", " 1  .  . [5] .  .  .  .",
               " .  .  .  2  .  .  .  .", " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  .",
               " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  ."});
    state.anzahl_spieler = 2;
    ScriptedRandom zufall;
    Effects effekte;
    for (int takt = 0; takt < 40; ++takt) {
        regeltakt(state, kNehmen, zufall, effekte);
    }
    EXPECT_EQ(state.punkte1, 5);
    EXPECT_EQ(state.punkte2, 0);
    EXPECT_EQ(state.am_zug, 2);
}

struct FarbFall {
    int punkte_vorher;
    int stein;
    const char* text;
    Colour farbe;
    friend void PrintTo(const FarbFall& f, std::ostream* os) {
        *os << f.punkte_vorher << " + " << f.stein;
    }
};

class ScoreLabel : public ::testing::TestWithParam<FarbFall> {};

TEST_P(ScoreLabel, RedAtZeroOrBelowLimeAbove) {
    const FarbFall& f = GetParam();
    for (const int spieler : {1, 2}) {
        GameState state;
        state.feld(1, 1) = f.stein;
        state.feld(1, 2) = 1; // keeps both lines of the next mover filled
        state.feld(2, 1) = 1;
        state.am_zug = spieler;
        (spieler == 1 ? state.punkte1 : state.punkte2) = f.punkte_vorher;
        Effects effekte;
        punkte_zaehlen(state, effekte);
        const Label label = spieler == 1 ? Label::txt_punkte1 : Label::txt_punkte2;
        EXPECT_EQ(effekte, (Effects{LabelText{label, f.text}, LabelColour{label, f.farbe},
                                    CellPicture{1, 1, "leer"}}))
            << "player " << spieler;
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, ScoreLabel,
                         ::testing::Values(FarbFall{0, 5, "5", clLime}, FarbFall{3, -3, "0", clRed},
                                           FarbFall{-2, -7, "-9", clRed},
                                           FarbFall{-5, 6, "1", clLime},
                                           FarbFall{0, -1, "-1", clRed}));

// The end test looks only at the line of the player who moves next.
struct EndFall {
    const char* name;
    int am_zug;
    testing::BrettText brett;
    bool ende;
    friend void PrintTo(const EndFall& f, std::ostream* os) { *os << f.name; }
};

class EndTest : public ::testing::TestWithParam<EndFall> {};

TEST_P(EndTest, OnlyTheNextMoversLineCounts) {
    const EndFall& f = GetParam();
    GameState state = brett(f.brett);
    state.am_zug = f.am_zug;
    ScriptedRandom zufall;
    naechster_deal(zufall);
    Effects effekte;
    EXPECT_EQ(regelschritt(state, kNehmen, zufall, effekte), f.ende);
    EXPECT_EQ(zufall.uebrig(), f.ende ? 0u : 66u);
    EXPECT_EQ(state.spiel, f.ende ? 2 : 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, EndTest, ::testing::Values(
    // Player 1 empties their own row; the column still holds a stone: play goes on.
    EndFall{"Player1OwnRowEmpty", 1, {" .  .  .  .  .  .  .  .",
                                      " .  .  . [3] .  .  .  .",
                                      " .  .  .  .  .  .  .  .",
                                      " .  .  .  .  .  .  .  .",
                                      " .  .  .  .  .  .  .  .",
                                      " .  .  .  .  .  .  .  .",
                                      " .  .  .  .  .  .  .  .",
                                      " .  .  .  4  .  .  .  ."}, false},
    // Player 1 empties the column player 2 would steer in: game over.
    EndFall{"Player1EmptiesColumn", 1, {" 1  2  .  .  .  .  .  .",
                                        " .  .  . [3] 5  6  7  8",
                                        " .  .  .  .  .  .  .  .",
                                        " .  .  .  .  .  .  .  .",
                                        " .  .  .  .  .  .  .  .",
                                        " .  .  .  .  .  .  .  .",
                                        " .  .  .  .  .  .  .  .",
                                        " .  .  .  .  .  .  .  ."}, true},
    EndFall{"Player2OwnColumnEmpty", 2, {" .  .  .  .  .  .  .  .",
                                         " .  .  . [3] .  .  .  9",
                                         " .  .  .  .  .  .  .  .",
                                         " .  .  .  .  .  .  .  .",
                                         " .  .  .  .  .  .  .  .",
                                         " .  .  .  .  .  .  .  .",
                                         " .  .  .  .  .  .  .  .",
                                         " .  .  .  .  .  .  .  ."}, false},
    EndFall{"Player2EmptiesRow", 2, {" .  .  .  .  .  .  .  .",
                                     " .  .  . [3] .  .  .  .",
                                     " .  .  .  4  .  .  .  .",
                                     " .  .  .  5  .  .  .  .",
                                     " .  .  .  .  .  .  .  .",
                                     " .  .  .  .  .  .  .  .",
                                     " .  .  .  .  .  .  .  .",
                                     " 1  1  1  1  1  1  1  1"}, true}
), [](const auto& fall) { return std::string(fall.param.name); });
// clang-format on

// One stone left under the pointer: whoever takes it ends the game (the next mover's line is
// then empty, whichever it is).
GameState letzter_stein(int stein, int am_zug, int punkte1, int punkte2, int level) {
    GameState state =
        brett({" .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  .",
               " .  .  .  .  .  .  .  .", " .  .  .  .  . [1] .  .", " .  .  .  .  .  .  .  .",
               " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  ."});
    state.feld(6, 5) = stein;
    state.am_zug = am_zug;
    state.punkte1 = punkte1;
    state.punkte2 = punkte2;
    state.level = level;
    state.spiel = 7;
    state.gewonnen = 4;
    state.verloren = 2;
    return state;
}

struct SerienFall {
    const char* name;
    int am_zug, stein, punkte1, punkte2, level;
    int level_nach, gewonnen_nach, verloren_nach;
    Effects serien_effekte; // the label effects of the end of the game, before the deal
    friend void PrintTo(const SerienFall& f, std::ostream* os) { *os << f.name; }
};

class SeriesCounters : public ::testing::TestWithParam<SerienFall> {};

TEST_P(SeriesCounters, EndOfGameCountsFromPlayer1sSideAndTheOtherPlayerOpens) {
    const SerienFall& f = GetParam();
    GameState state = letzter_stein(f.stein, f.am_zug, f.punkte1, f.punkte2, f.level);
    state.anzahl_spieler = 1;
    testing::ScreenModel anzeige(state);
    ScriptedRandom zufall;
    naechster_deal(zufall);
    Effects effekte;
    EXPECT_TRUE(regelschritt(state, kNehmen, zufall, effekte));

    EXPECT_EQ(state.level, f.level_nach);
    EXPECT_EQ(state.gewonnen, f.gewonnen_nach);
    EXPECT_EQ(state.verloren, f.verloren_nach);
    EXPECT_EQ(state.spiel, 8);
    EXPECT_EQ(state.am_zug, f.am_zug == 1 ? 2 : 1);
    EXPECT_EQ(state.anzahl_spieler, 1);

    // Effects: the take (3), the series labels, then the deal (4).
    ASSERT_EQ(effekte.size(), 3 + f.serien_effekte.size() + 4);
    const Effects serie(effekte.begin() + 3, effekte.end() - 4);
    EXPECT_EQ(serie, f.serien_effekte);
    EXPECT_TRUE(std::holds_alternative<BoardDealt>(effekte[effekte.size() - 4]));
    anzeige.anwenden(effekte);
    EXPECT_EQ(anzeige.abweichung(state), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Results, SeriesCounters, ::testing::Values(
    SerienFall{"Player1Wins", 1, 4, 10, 12, 3, 4, 5, 2,
               {LabelText{Label::txt_level, "4"}, LabelText{Label::txt_gewonnen, "5"},
                LabelText{Label::txt_spiel, "8"}}},
    SerienFall{"Player2WinsByTheLastTake", 2, 3, 10, 8, 3, 2, 4, 3,
               {LabelText{Label::txt_level, "2"}, LabelText{Label::txt_verloren, "3"},
                LabelText{Label::txt_spiel, "8"}}},
    SerienFall{"LossAtLevel1StaysAt1", 1, -2, 0, 0, 1, 1, 4, 3,
               {LabelText{Label::txt_level, "1"}, LabelText{Label::txt_verloren, "3"},
                LabelText{Label::txt_spiel, "8"}}},
    SerienFall{"TieCountsOnlyTheGame", 2, -5, -1, 4, 3, 3, 4, 2,
               {LabelText{Label::txt_spiel, "8"}}}
), [](const auto& fall) { return std::string(fall.param.name); });
// clang-format on

// A press that ends a game takes nothing in the next one until it has been released: held
// across the deal it would otherwise take the opener's stone, for the other player. Each case
// ends a game with button 1 held, then plays one tick per letter ('H' held, '.' released) and
// counts the stones taken from the new board after each tick.
struct HalteFall {
    const char* name;
    int anzahl_spieler;
    bool computer_beendet; // the computer's answer ends the game, not player 1's take
    const char* knopf;     // one letter per tick after the end
    const char* genommen;  // stones taken from the new board after each of those ticks
    int punkte1, punkte2;  // at the end
    friend void PrintTo(const HalteFall& f, std::ostream* os) { *os << f.name; }
};

class HeldAcrossTheEnd : public ::testing::TestWithParam<HalteFall> {};

TEST_P(HeldAcrossTheEnd, ButtonMustBeReleasedBeforeItTakesInTheNewGame) {
    const HalteFall& f = GetParam();
    // Player 1 takes the 3; either that empties player 2's column, or the computer answers
    // with the 4 and that empties player 1's row.
    GameState state =
        brett({" .  .  .  .  .  .  .  .",
               f.computer_beendet ? " .  .  .  .  .  4  .  ." : " .  .  .  .  .  .  .  .",
               " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  .", " .  .  .  .  . [3] .  .",
               " 2  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  ."});
    state.anzahl_spieler = f.anzahl_spieler;
    // The next board: 5 everywhere but a 9 at column 4, row 2; pointer on (4, 6).
    std::vector<int> werte(64, 5);
    werte[3 * 8 + 1] = 9;
    ScriptedRandom zufall;
    zufall.weiter(testing::deal_skript(werte, 2, 5));
    Effects effekte;
    ASSERT_TRUE(regeltakt(state, kNehmen, zufall, effekte).spiel_beendet);
    ASSERT_EQ(state.spiel, 2);

    std::string genommen;
    for (const char* k = f.knopf; *k != '\0'; ++k) {
        effekte.clear();
        regeltakt(state, Input{false, false, false, false, *k == 'H'}, zufall, effekte);
        int leer = 0;
        for (const auto& spalte : state.wert) {
            leer += static_cast<int>(std::count(spalte.begin(), spalte.end(), 0));
        }
        genommen += std::to_string(leer - 1);
    }
    EXPECT_EQ(genommen, f.genommen);
    EXPECT_EQ(state.punkte1, f.punkte1);
    EXPECT_EQ(state.punkte2, f.punkte2);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, HeldAcrossTheEnd, ::testing::Values(
    // Player 2 opens; the held press takes nothing, a new press takes once.
    HalteFall{"HeldThenReleasedThenPressed", 2, false, "HHHHHHHHHHHHHHHHHHHH.H",
              "0000000000000000000001", 0, 5},
    HalteFall{"ReleasedRightAfterTheEnd", 2, false, ".H", "01", 0, 5},
    HalteFall{"ReleasedPressedAndHeld", 2, false, ".HHHH", "01111", 0, 5},
    // The computer opens: its own choice (the 9) stands, not the stone under the pointer.
    HalteFall{"ComputerOpensWithItsOwnChoice", 1, false, "HHHH", "1111", 0, 9},
    // The computer's answer ends the game and player 1 opens: the held press waits too;
    // the new press takes once, and the computer answers with the 9.
    HalteFall{"ComputerEndsThenPlayer1Opens", 1, true, "HHH.H", "00002", 5, 9}
), [](const auto& fall) { return std::string(fall.param.name); });
// clang-format on

TEST(EndOfGame, LabelColoursSurviveTheNewDeal) {
    GameState state = letzter_stein(6, 1, 2, -3, 1);
    testing::ScreenModel anzeige(state);
    anzeige.anwenden({LabelColour{Label::txt_punkte2, clRed}});
    ScriptedRandom zufall;
    naechster_deal(zufall);
    Effects effekte;
    ASSERT_TRUE(regelschritt(state, kNehmen, zufall, effekte));
    anzeige.anwenden(effekte);
    EXPECT_EQ(anzeige.label(Label::txt_punkte1).text, "0");
    EXPECT_EQ(anzeige.label(Label::txt_punkte1).colour, clLime); // from the final 8
    EXPECT_EQ(anzeige.label(Label::txt_punkte2).text, "0");
    EXPECT_EQ(anzeige.label(Label::txt_punkte2).colour, clRed);
}

} // namespace
} // namespace tessarin::rules

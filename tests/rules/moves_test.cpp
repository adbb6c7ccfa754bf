#include "rules/rules.h"
#include "tests/rules/support/board_text.h"
#include "tests/rules/support/scripted_random.h"

#include <gtest/gtest.h>
#include <limits>

namespace tessarin::rules {
namespace {

// Rows and columns with gaps at their ends and in between:
//   row 1: stones in columns 2..7      row 2: columns 1, 4, 5, 8     row 3: only column 4
//   column 1: rows 2, 4..7             column 2: rows 1 and 8         column 8: only row 2
const testing::BrettText kLuecken = {" .  1  2  3  4  5  6  .", " 7  .  .  8  9  .  . 10",
                                     " .  .  . 11  .  .  .  .", "-1  . -2 -3 -4 -5 -6  .",
                                     "-7  . -8 -9 10 -1 -2  .", "-3  . -4 -5 -6 -7 -8  .",
                                     "-9  . -1 -2 -3 -4 -5  .", " .  6  7  8  9 10 11  ."};

struct Halten {
    bool up, down, left, right;
};
constexpr Halten kUp{true, false, false, false};
constexpr Halten kDown{false, true, false, false};
constexpr Halten kLeft{false, false, true, false};
constexpr Halten kRight{false, false, false, true};

struct ZugFall {
    const char* name;
    int am_zug;
    int c, r; // pointer before
    Halten halten;
    int c_nach, r_nach; // pointer after
    bool bewegt;        // a move was made (sperre 15, pointer effect), even back to its cell
    friend void PrintTo(const ZugFall& f, std::ostream* os) { *os << f.name; }
};

class Zug : public ::testing::TestWithParam<ZugFall> {};

TEST_P(Zug, PointerGoesToTheNextStoneOfTheMoversLine) {
    const ZugFall& f = GetParam();
    GameState state = testing::brett(kLuecken);
    state.am_zug = f.am_zug;
    state.spalte = f.c;
    state.zeile = f.r;
    const GameState vorher = state;
    testing::ScriptedRandom zufall; // a move never deals
    Effects effekte;

    const Input input{f.halten.up, f.halten.down, f.halten.left, f.halten.right, false};
    EXPECT_FALSE(regelschritt(state, input, zufall, effekte));

    EXPECT_EQ(state.spalte, f.c_nach);
    EXPECT_EQ(state.zeile, f.r_nach);
    EXPECT_EQ(state.wert, vorher.wert);
    EXPECT_EQ(state.am_zug, f.am_zug);
    if (f.bewegt) {
        EXPECT_EQ(state.sperre, 15);
        EXPECT_EQ(effekte, (Effects{PointerMoved{f.c_nach * 60, f.r_nach * 60}}));
    } else {
        EXPECT_EQ(state.sperre, 0);
        EXPECT_TRUE(effekte.empty());
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(WrapAndSkip, Zug, ::testing::Values(
    ZugFall{"RightPlain",             1, 3, 1, kRight, 4, 1, true},
    ZugFall{"RightWrapsAndSkips",     1, 7, 1, kRight, 2, 1, true},
    ZugFall{"RightSkipsGap",          1, 5, 2, kRight, 8, 2, true},
    ZugFall{"RightFromColumn8",       1, 8, 2, kRight, 1, 2, true},
    ZugFall{"LeftWrapsAndSkips",      1, 2, 1, kLeft,  7, 1, true},
    ZugFall{"LeftSkipsGap",           1, 4, 2, kLeft,  1, 2, true},
    ZugFall{"LeftFromColumn1",        1, 1, 2, kLeft,  8, 2, true},
    ZugFall{"DownSkipsGap",           2, 1, 2, kDown,  1, 4, true},
    ZugFall{"DownWrapsAndSkips",      2, 1, 7, kDown,  1, 2, true},
    ZugFall{"DownFromRow8",           2, 2, 8, kDown,  2, 1, true},
    ZugFall{"DownAcrossSixGaps",      2, 2, 1, kDown,  2, 8, true},
    ZugFall{"UpWrapsAndSkips",        2, 1, 2, kUp,    1, 7, true},
    ZugFall{"UpFromRow1",             2, 2, 1, kUp,    2, 8, true},
    ZugFall{"UpAcrossSixGaps",        2, 2, 8, kUp,    2, 1, true}
), [](const auto& fall) { return std::string(fall.param.name); });

INSTANTIATE_TEST_SUITE_P(SingleStone, Zug, ::testing::Values(
    ZugFall{"RightBackToItself",      1, 4, 3, kRight, 4, 3, true},
    ZugFall{"LeftBackToItself",       1, 4, 3, kLeft,  4, 3, true},
    ZugFall{"DownBackToItself",       2, 8, 2, kDown,  8, 2, true},
    ZugFall{"UpBackToItself",         2, 8, 2, kUp,    8, 2, true},
    ZugFall{"UpFromEmptyCell",        2, 8, 5, kUp,    8, 2, true},
    ZugFall{"DownFromEmptyCell",      2, 8, 5, kDown,  8, 2, true},
    ZugFall{"RightFromEmptyCell",     1, 1, 3, kRight, 4, 3, true},
    ZugFall{"LeftFromEmptyCell",      1, 8, 3, kLeft,  4, 3, true}
), [](const auto& fall) { return std::string(fall.param.name); });

INSTANTIATE_TEST_SUITE_P(NotTheMoversDirection, Zug, ::testing::Values(
    ZugFall{"Player1Up",              1, 3, 4, kUp,    3, 4, false},
    ZugFall{"Player1Down",            1, 3, 4, kDown,  3, 4, false},
    ZugFall{"Player2Left",            2, 3, 4, kLeft,  3, 4, false},
    ZugFall{"Player2Right",           2, 3, 4, kRight, 3, 4, false}
), [](const auto& fall) { return std::string(fall.param.name); });

// Of down, up, left, right only the first one that belongs to the mover acts.
INSTANTIATE_TEST_SUITE_P(SeveralHeld, Zug, ::testing::Values(
    ZugFall{"Player2DownBeforeUp",    2, 4, 4, Halten{true, true, true, true},   4, 5, true},
    ZugFall{"Player2UpBeforeSideways",2, 4, 4, Halten{true, false, true, true},  4, 3, true},
    ZugFall{"Player1LeftBeforeRight", 1, 4, 4, Halten{true, true, true, true},   3, 4, true},
    ZugFall{"Player1RightWithUpDown", 1, 4, 4, Halten{true, true, false, true},  5, 4, true}
), [](const auto& fall) { return std::string(fall.param.name); });
// clang-format on

TEST(CoolDown, MoveWaitsWhileSperreIsAboveZero) {
    GameState state = testing::brett(kLuecken);
    state.spalte = 3;
    state.zeile = 4;
    state.sperre = 1;
    testing::ScriptedRandom zufall;
    Effects effekte;
    EXPECT_FALSE(regelschritt(state, Input{false, false, false, true, false}, zufall, effekte));
    EXPECT_EQ(state.spalte, 3);
    EXPECT_EQ(state.sperre, 1);
    EXPECT_TRUE(effekte.empty());
}

TEST(CoolDown, HeldDirectionMovesInTheFirstTickThenEveryFifteenth) {
    GameState state = testing::brett(kLuecken);
    state.spalte = 3;
    state.zeile = 4;
    state.sperre = -7; // the counter ran below 0 while nobody moved
    state.anzahl_spieler = 2;
    testing::ScriptedRandom zufall;
    Effects effekte;
    std::vector<int> zugtakte;
    for (int takt = 1; takt <= 46; ++takt) {
        const int spalte = state.spalte;
        regeltakt(state, Input{false, false, false, true, false}, zufall, effekte);
        if (state.spalte != spalte) {
            zugtakte.push_back(takt);
        }
    }
    EXPECT_EQ(zugtakte, (std::vector<int>{1, 16, 31, 46}));
    EXPECT_EQ(state.spalte, 7); // 3 -> 4 -> 5 -> 6 -> 7
}

TEST(CoolDown, StepOneLowersSperreByOneAndMayGoBelowZero) {
    GameState state;
    state.sperre = 1;
    abkuehlen(state);
    EXPECT_EQ(state.sperre, 0);
    abkuehlen(state);
    EXPECT_EQ(state.sperre, -1);
}

TEST(CoolDown, NeverWrapsAroundAfterVeryLongIdling) {
    GameState state = testing::brett(kLuecken);
    state.spalte = 3;
    state.zeile = 4;
    state.sperre = std::numeric_limits<std::int32_t>::min() + 1;
    abkuehlen(state);
    abkuehlen(state);
    EXPECT_EQ(state.sperre, std::numeric_limits<std::int32_t>::min());
    testing::ScriptedRandom zufall;
    Effects effekte;
    regelschritt(state, Input{false, false, false, true, false}, zufall, effekte);
    EXPECT_EQ(state.spalte, 4); // moves are still allowed
}

} // namespace
} // namespace tessarin::rules

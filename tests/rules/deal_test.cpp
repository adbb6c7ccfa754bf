#include "rules/deal.h"
#include "rules/effects.h"
#include "tests/rules/support/board_text.h"
#include "tests/rules/support/screen_model.h"
#include "tests/rules/support/scripted_random.h"

#include <gtest/gtest.h>
#include <map>

namespace tessarin::rules {
namespace {

using testing::deal_skript;
using testing::ScriptedRandom;

// 64 stone values, column by column: cell i is column i / 8 + 1, row i % 8 + 1.
std::vector<int> werte_folge() {
    std::vector<int> werte;
    for (int i = 0; i < 64; ++i) {
        const int v = i % 22 - 11; // -11..10
        werte.push_back(v >= 0 ? v + 1 : v);
    }
    return werte;
}

std::vector<std::string> deal_protokoll(int gezogene_steine) {
    std::vector<std::string> p{"reseed"};
    p.insert(p.end(), static_cast<std::size_t>(gezogene_steine), "below 23");
    p.emplace_back("below 7");
    p.emplace_back("below 8");
    return p;
}

struct StartFeld {
    int a, b;
    friend void PrintTo(const StartFeld& f, std::ostream* os) {
        *os << "a=" << f.a << " b=" << f.b;
    }
};

class DealStartFeld : public ::testing::TestWithParam<StartFeld> {};

TEST_P(DealStartFeld, FirstDealDrawsColumnByColumnThenEmptiesTheCellLeftOfThePointer) {
    const auto [a, b] = GetParam();
    const std::vector<int> werte = werte_folge();
    ScriptedRandom zufall;
    // A drawn 0 (answer 11) is drawn again: one before the first stone, two before the last.
    std::vector<int> skript = deal_skript(werte, a, b);
    skript.insert(skript.begin(), 11);
    skript.insert(skript.begin() + 64, {11, 11});
    zufall.weiter(skript);

    GameState state; // leftovers that the first deal must reset
    state.level = 4;
    state.spiel = 9;
    state.am_zug = 2;
    state.punkte1 = 7;
    state.punkte2 = -3;
    state.sperre = -40;
    erster_deal(state, zufall);

    EXPECT_EQ(zufall.protokoll(), deal_protokoll(64 + 3));
    EXPECT_EQ(zufall.uebrig(), 0u);
    for (int c = 1; c <= 8; ++c) {
        for (int r = 1; r <= 8; ++r) {
            const int erwartet =
                c == a + 1 && r == b + 1 ? 0 : werte[static_cast<std::size_t>((c - 1) * 8 + r - 1)];
            EXPECT_EQ(state.feld(c, r), erwartet) << "cell " << c << "," << r;
        }
    }
    EXPECT_EQ(state.spalte, a + 2);
    EXPECT_EQ(state.zeile, b + 1);
    EXPECT_EQ(state.am_zug, 1);
    EXPECT_EQ(state.spiel, 1);
    EXPECT_EQ(state.level, 1);
    EXPECT_EQ(state.punkte1, 0);
    EXPECT_EQ(state.punkte2, 0);
    EXPECT_EQ(state.sperre, 0);
}

INSTANTIATE_TEST_SUITE_P(Corners, DealStartFeld,
                         ::testing::Values(StartFeld{0, 0}, StartFeld{6, 7}, StartFeld{3, 5}));

struct RestartFall {
    int am_zug_vorher;
    int am_zug_nachher;
    friend void PrintTo(const RestartFall& f, std::ostream* os) {
        *os << "am_zug " << f.am_zug_vorher;
    }
};

class RestartOpener : public ::testing::TestWithParam<RestartFall> {};

TEST_P(RestartOpener, RestartenRefillsEveryCellAndTheOtherPlayerOpens) {
    const auto [vorher, nachher] = GetParam();
    // A game near its end: many empty cells, scores, counters, a running cool-down.
    GameState state = testing::brett({" .  .  .  .  .  .  .  .", " .  3  .  .  .  .  .  .",
                                      " .  .  .  . -4  .  .  .", " .  .  .  .  .  .  .  .",
                                      " .  .  .  .  .  .  . [.]", " .  .  .  .  .  .  .  .",
                                      " .  .  .  .  .  .  .  .", " .  .  .  .  .  .  .  ."});
    state.am_zug = vorher;
    state.punkte1 = 12;
    state.punkte2 = -5;
    state.sperre = 15;
    state.anzahl_spieler = 1;
    state.level = 3;
    state.spiel = 6;
    state.gewonnen = 4;
    state.verloren = 1;
    const GameState alt = state;
    testing::ScreenModel anzeige(state);
    anzeige.anwenden(
        {LabelColour{Label::txt_punkte1, clLime}, LabelColour{Label::txt_punkte2, clRed}});

    ScriptedRandom zufall;
    const std::vector<int> werte = werte_folge();
    zufall.weiter(deal_skript(werte, 4, 1));
    Effects effekte;
    Restarten(state, zufall, effekte);

    EXPECT_EQ(zufall.protokoll(), deal_protokoll(64));
    EXPECT_EQ(state.am_zug, nachher);
    EXPECT_EQ(state.feld(5, 2), 0);
    EXPECT_EQ(state.spalte, 6);
    EXPECT_EQ(state.zeile, 2);
    EXPECT_EQ(state.feld(1, 1), werte[0]);
    EXPECT_EQ(state.feld(8, 8), werte[63]);
    EXPECT_EQ(state.sperre, 0);
    EXPECT_EQ(state.punkte1, 0);
    EXPECT_EQ(state.punkte2, 0);
    // The series and the number of players stay.
    EXPECT_EQ(state.level, alt.level);
    EXPECT_EQ(state.spiel, alt.spiel);
    EXPECT_EQ(state.gewonnen, alt.gewonnen);
    EXPECT_EQ(state.verloren, alt.verloren);
    EXPECT_EQ(state.anzahl_spieler, alt.anzahl_spieler);

    // The screen shows the new board and "0" in both score labels, colours as they were.
    anzeige.anwenden(effekte);
    EXPECT_EQ(anzeige.abweichung(state), "");
    EXPECT_EQ(anzeige.label(Label::txt_punkte1).text, "0");
    EXPECT_EQ(anzeige.label(Label::txt_punkte1).colour, clLime);
    EXPECT_EQ(anzeige.label(Label::txt_punkte2).text, "0");
    EXPECT_EQ(anzeige.label(Label::txt_punkte2).colour, clRed);
    for (const Effect& e : effekte) {
        EXPECT_FALSE(std::holds_alternative<LabelColour>(e));
    }
}

INSTANTIATE_TEST_SUITE_P(Opener, RestartOpener,
                         ::testing::Values(RestartFall{1, 2}, RestartFall{2, 1}));

TEST(StoneDraw, EveryNonZeroValueEquallyLikely) {
    SeededRandom zufall(12345);
    std::map<int, int> anzahl;
    constexpr int kZuege = 22000;
    for (int i = 0; i < kZuege; ++i) {
        ++anzahl[stein_ziehen(zufall)];
    }
    ASSERT_EQ(anzahl.size(), 22u);
    EXPECT_EQ(anzahl.begin()->first, -11);
    EXPECT_EQ(anzahl.rbegin()->first, 11);
    EXPECT_EQ(anzahl.count(0), 0u);
    for (const auto& [wert, n] : anzahl) {
        EXPECT_NEAR(n, kZuege / 22, 150) << "value " << wert;
    }
}

TEST(ClockRandom, AnswersWithinRangeAcrossReseeds) {
    ClockRandom zufall;
    for (int runde = 0; runde < 3; ++runde) {
        zufall.reseed();
        for (int i = 0; i < 200; ++i) {
            const int v = zufall.below(7);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, 7);
        }
    }
}

TEST(PictureName, DecimalTextOfTheValueAndLeerForEmpty) {
    EXPECT_EQ(bild_name(-11), "-11");
    EXPECT_EQ(bild_name(-1), "-1");
    EXPECT_EQ(bild_name(0), "leer");
    EXPECT_EQ(bild_name(1), "1");
    EXPECT_EQ(bild_name(11), "11");
    EXPECT_EQ(bild_name(12), "");
    EXPECT_EQ(bild_name(-12), "");
}

} // namespace
} // namespace tessarin::rules

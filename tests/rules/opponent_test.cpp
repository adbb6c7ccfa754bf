// The computer opponents: the search's choices on small positions, the exact solver against
// plain exhaustive play, the node budget, the same move for the same position, and the greedy
// opponent playing exactly as the original computer.

#include "rules/rules.h"
#include "tests/rules/support/board_text.h"
#include "tests/rules/support/played_positions.h"
#include "tests/rules/support/scripted_random.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace tessarin::rules {
namespace {

using testing::brett;

// The margin the player to move makes from here on when both sides play best, found by trying
// every order of takes: the plain rules, no pruning, no table.
int ausspielen(GameState& s) {
    int bester = 0;
    bool zug = false;
    const int spalte = s.spalte;
    const int zeile = s.zeile;
    const int spieler = s.am_zug;
    for (int i = 1; i <= 8; ++i) {
        const int c = spieler == 1 ? i : spalte;
        const int r = spieler == 1 ? zeile : i;
        const int stein = s.feld(c, r);
        if (stein == 0) {
            continue;
        }
        s.feld(c, r) = 0;
        s.spalte = c;
        s.zeile = r;
        s.am_zug = 3 - spieler;
        const int wert = stein - ausspielen(s); // an empty line for the next player: 0
        s.am_zug = spieler;
        s.spalte = spalte;
        s.zeile = zeile;
        s.feld(c, r) = stein;
        if (!zug || wert > bester) {
            bester = wert;
            zug = true;
        }
    }
    return bester;
}

// The exhaustive margin of taking cell (c, r) for the player to move.
int ausspielen_nach(GameState s, int c, int r) {
    const int stein = s.feld(c, r);
    s.feld(c, r) = 0;
    s.spalte = c;
    s.zeile = r;
    s.am_zug = 3 - s.am_zug;
    return stein - ausspielen(s);
}

// The greedy rule's trap, player 2 to move in column 4: the 9 hands player 1 the 11 of its
// row (9 - 11); the 3 empties its row and ends the game.
// clang-format off
constexpr testing::BrettText kFalle = {
    " .  .  . [.] .  .  .  .",
    " .  .  .  9  . 11  .  .",
    " .  .  .  .  .  .  .  .",
    " .  .  .  .  .  .  .  .",
    " .  .  .  .  .  .  .  .",
    " .  .  .  3  .  .  .  .",
    " .  .  .  .  .  .  .  .",
    " .  .  .  .  .  .  .  ."};
// clang-format on

struct BesterZug {
    const char* name;
    testing::BrettText felder;
    int am_zug;
    int linie; // the row (player 2) or the column (player 1) of the best take
    int wert;  // its margin
    friend void PrintTo(const BesterZug& f, std::ostream* os) { *os << f.name; }
};

class KnownBestTake : public ::testing::TestWithParam<BesterZug> {};

TEST_P(KnownBestTake, StrongAndExhaustivePlayAgree) {
    const BesterZug& f = GetParam();
    GameState state = brett(f.felder);
    state.am_zug = f.am_zug;
    state.punkte1 = 40; // the scores play no part
    state.level = 3;

    Opponent strong(OpponentKind::strong);
    const SearchResult wahl = strong.wahl(state);
    EXPECT_EQ(f.am_zug == 2 ? wahl.zeile : wahl.spalte, f.linie);
    EXPECT_EQ(f.am_zug == 2 ? wahl.spalte : wahl.zeile, f.am_zug == 2 ? state.spalte : state.zeile);
    EXPECT_EQ(wahl.wert, f.wert);
    EXPECT_TRUE(wahl.exakt);
    EXPECT_EQ(ausspielen(state), f.wert);
    // Three plies ahead, without the exact solver, the search finds the same take.
    Search suche;
    const SearchResult tief = suche.waehlen(state, {kKnotenBudget, 3, 0});
    EXPECT_EQ(f.am_zug == 2 ? tief.zeile : tief.spalte, f.linie);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Positions, KnownBestTake, ::testing::Values(
    BesterZug{"GreedyTrap", kFalle, 2, 6, 3},
    // The same trap for player 1, along its row.
    BesterZug{"GreedyTrapAlongTheRow", {
        " .  .  .  .  .  .  .  .",
        " .  .  .  .  .  .  .  .",
        " .  .  .  .  .  .  .  .",
        "[.] 9  .  .  .  3  .  .",
        " .  .  .  .  .  .  .  .",
        " . 11  .  .  .  .  .  .",
        " .  .  .  .  .  .  .  .",
        " .  .  .  .  .  .  .  ."}, 1, 6, 3},
    // A minus stone that ends the game beats a 5 that hands over a 10.
    BesterZug{"MinusOneRatherThanTheTrap", {
        " .  .  . [.] .  .  .  .",
        " .  .  .  .  .  .  .  .",
        " .  .  . -1  .  .  .  .",
        " .  .  .  .  .  .  .  .",
        " .  .  .  5  .  . 10  .",
        " .  .  .  .  .  .  .  .",
        " .  .  .  .  .  .  .  .",
        " .  .  .  .  .  .  .  ."}, 2, 3, -1},
    // Nothing to fear: the highest stone, as greedy would take it.
    BesterZug{"HighestWhenItIsSafe", {
        " .  .  . [.] .  .  .  .",
        " .  .  .  8  .  .  .  .",
        " .  .  .  .  .  .  .  .",
        " .  .  .  .  .  .  .  .",
        " .  .  .  .  .  .  .  .",
        " .  .  .  .  .  .  .  .",
        " .  .  .  4  .  .  .  .",
        " .  .  .  .  .  .  .  ."}, 2, 2, 8},
    // The 2 forces player 1 onto the -3, whose column holds an 11: 2 + 3 + 11 beats the 6.
    BesterZug{"SmallNowForMoreLater", {
        " .  .  . [.] .  .  .  .",
        " .  .  .  2  .  . -3  .",
        " .  .  .  .  .  .  .  .",
        " .  .  .  .  .  .  .  .",
        " .  .  .  6  .  .  .  .",
        " .  .  .  .  .  .  .  .",
        " .  .  .  .  .  .  .  .",
        " .  .  .  .  .  . 11  ."}, 2, 2, 16}
), [](const auto& fall) { return std::string(fall.param.name); });
// clang-format on

// Random small positions, both players to move: the exact solver's value is the exhaustive
// one, and its take reaches it. The stones lie close together (columns and rows 3 to 6), so
// that the lines cross and games run long.
TEST(ExactSolver, AgreesWithExhaustivePlay) {
    std::mt19937 zufall(17);
    const auto ort = [&zufall] { return 3 + static_cast<int>(zufall() % 4); };
    Search suche;
    int geloest = 0;
    for (int fall = 0; fall < 1500; ++fall) {
        GameState s;
        const int steine = 1 + fall % 13;
        for (int k = 0; k < steine; ++k) {
            int wert = static_cast<int>(zufall() % 23) - 11;
            wert = wert == 0 ? 11 : wert;
            s.feld(ort(), ort()) = wert;
        }
        s.spalte = ort();
        s.zeile = ort();
        s.am_zug = static_cast<int>(zufall() % 2) + 1;

        const SearchResult r = suche.loesen(s, 1'000'000);
        const int erwartet = ausspielen(s);
        if (r.spalte == 0) {
            // The mover's line is empty: nothing to take.
            EXPECT_EQ(s.am_zug == 1 ? zeile_leer(s, s.zeile) : spalte_leer(s, s.spalte), true);
            continue;
        }
        ++geloest;
        ASSERT_TRUE(r.exakt) << "case " << fall;
        EXPECT_EQ(r.wert, erwartet) << "case " << fall;
        EXPECT_EQ(ausspielen_nach(s, r.spalte, r.zeile), erwartet) << "case " << fall;
        // Iterative deepening that reaches the end finds the same value.
        const SearchResult tief = suche.waehlen(s, {1'000'000, kVolleTiefe, 0});
        EXPECT_TRUE(tief.exakt) << "case " << fall;
        EXPECT_EQ(tief.wert, erwartet) << "case " << fall;
    }
    EXPECT_GT(geloest, 1000);
}

// The search's answer depends on the position only: the same with a fresh opponent and one
// that searched other positions before, and again when asked twice.
TEST(StrongOpponent, SamePositionSameMove) {
    const auto stellungen = gespielte_stellungen(6);
    Opponent benutzt(OpponentKind::strong);
    for (std::size_t i = 0; i < stellungen.size(); ++i) {
        const GameState& s = stellungen[i];
        Opponent frisch(OpponentKind::strong);
        const SearchResult a = frisch.wahl(s);
        const SearchResult b = benutzt.wahl(s);
        const SearchResult c = benutzt.wahl(s);
        for (const SearchResult& x : {b, c}) {
            EXPECT_EQ(x.spalte, a.spalte) << "position " << i;
            EXPECT_EQ(x.zeile, a.zeile) << "position " << i;
            EXPECT_EQ(x.wert, a.wert) << "position " << i;
            EXPECT_EQ(x.knoten, a.knoten) << "position " << i;
        }
    }
}

// Whatever the budget, a move visits no more nodes than it allows and takes a stone of the
// mover's line.
TEST(StrongOpponent, NeverExceedsItsNodeBudget) {
    const auto stellungen = gespielte_stellungen(4);
    for (const std::int64_t budget : std::vector<std::int64_t>{1, 2, 9, 100, 5000, kKnotenBudget}) {
        Opponent strong(OpponentKind::strong, budget);
        std::int64_t hoechstens = 0;
        for (const GameState& s : stellungen) {
            const SearchResult r = strong.wahl(s);
            hoechstens = std::max(hoechstens, r.knoten);
            ASSERT_LE(r.knoten, budget);
            ASSERT_NE(s.feld(r.spalte, r.zeile), 0);
            ASSERT_TRUE(s.am_zug == 1 ? r.zeile == s.zeile : r.spalte == s.spalte);
        }
        EXPECT_EQ(hoechstens, budget) << "some position should use the whole budget";
    }
}

// The series opponent: greedy at level 1, the strong one from kSerieStarkAb on, and in between
// a search that grows with the level and already sees the greedy trap at level 2.
TEST(SeriesOpponent, FollowsTheLevel) {
    EXPECT_EQ(serien_knoten(1), 0);
    for (int level = 1; level < kSerieStarkAb; ++level) {
        EXPECT_LT(serien_knoten(level), serien_knoten(level + 1)) << level;
    }
    EXPECT_EQ(serien_knoten(kSerieStarkAb), kKnotenBudget);
    EXPECT_EQ(serien_knoten(100), kKnotenBudget);

    Opponent series(OpponentKind::series);
    Opponent strong(OpponentKind::strong);
    for (GameState s : gespielte_stellungen(3)) {
        s.level = 1;
        const SearchResult gierig = gierige_wahl(s);
        const SearchResult serie1 = series.wahl(s);
        EXPECT_EQ(serie1.spalte, gierig.spalte);
        EXPECT_EQ(serie1.zeile, gierig.zeile);
        s.level = 3;
        EXPECT_LE(series.wahl(s).knoten, serien_knoten(3));
        s.level = kSerieStarkAb + 3;
        const SearchResult stark = strong.wahl(s);
        const SearchResult serie = series.wahl(s);
        EXPECT_EQ(serie.spalte, stark.spalte);
        EXPECT_EQ(serie.zeile, stark.zeile);
    }

    GameState falle = brett(kFalle);
    falle.am_zug = 2;
    falle.level = 1;
    EXPECT_EQ(series.wahl(falle).zeile, 2);
    falle.level = 2;
    EXPECT_EQ(series.wahl(falle).zeile, 6);
}

// The strong computer's turn is the original turn with another choice: the pointer jumps to
// the taken stone, sperre stays, and a take that empties player 1's row ends the game.
TEST(StrongOpponent, TakesLikeTheOriginalComputer) {
    GameState state = brett(kFalle);
    state.am_zug = 2;
    state.sperre = 7;
    state.punkte2 = -5;
    testing::ScriptedRandom zufall;
    zufall.weiter(testing::deal_skript(std::vector<int>(64, 2), 0, 0));
    Effects effekte;
    Opponent strong(OpponentKind::strong);

    EXPECT_TRUE(Computerspieler(state, zufall, effekte, strong));
    EXPECT_EQ(effekte.at(0), (Effect{LabelText{Label::txt_punkte2, "-2"}}));
    EXPECT_EQ(effekte.at(1), (Effect{LabelColour{Label::txt_punkte2, clRed}}));
    EXPECT_EQ(effekte.at(2), (Effect{CellPicture{4, 6, "leer"}}));
    EXPECT_EQ(effekte.at(3), (Effect{PointerMoved{240, 360}}));
    // Row 6 is empty: the game ends, player 1's 0 against -2 counts as a win.
    EXPECT_EQ(state.gewonnen, 1);
    EXPECT_EQ(state.level, 2);
    EXPECT_EQ(state.spiel, 2);
    EXPECT_EQ(state.am_zug, 1);
}

// The greedy opponent is the original computer, move for move: two runs of the same seeded
// games with random hands, one with the original Computerspieler and one with the greedy
// Opponent, stay identical tick for tick, effects included.
TEST(GreedyOpponent, PlaysExactlyAsTheOriginal) {
    SeededRandom zufall_alt(99);
    SeededRandom zufall_neu(99);
    GameState alt;
    erster_deal(alt, zufall_alt);
    GameState neu;
    erster_deal(neu, zufall_neu);
    alt.anzahl_spieler = neu.anzahl_spieler = 1;
    // Held states that change now and then, so that moves and takes happen.
    std::mt19937 haende(7);
    Input input;
    Opponent greedy;
    ASSERT_EQ(greedy.art(), OpponentKind::greedy);
    Effects effekte_alt;
    Effects effekte_neu;
    long computer_zuege = 0;
    for (long takt = 0; takt < 400'000; ++takt) {
        if (haende() % 8 == 0) {
            const auto z = haende();
            input = {(z & 3) == 0, (z & 12) == 0, (z & 48) == 0, (z & 192) == 0, (z & 768) != 0};
        }
        effekte_alt.clear();
        effekte_neu.clear();
        regeltakt(alt, input, zufall_alt, effekte_alt);
        regeltakt(neu, input, zufall_neu, effekte_neu, &greedy);
        ASSERT_EQ(neu, alt) << "tick " << takt;
        ASSERT_EQ(effekte_neu, effekte_alt) << "tick " << takt;
        // Player 2 scores only through the computer (or a take still held into a new game).
        computer_zuege += std::count(effekte_alt.begin(), effekte_alt.end(),
                                     Effect{PointerMoved{alt.spalte * 60, alt.zeile * 60}}) != 0 &&
                                  alt.am_zug == 1 && alt.punkte2 != 0
                              ? 1
                              : 0;
    }
    EXPECT_GT(alt.spiel, 100);
    EXPECT_GT(computer_zuege, 1000);
}

} // namespace
} // namespace tessarin::rules

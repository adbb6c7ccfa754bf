// The game screen carries out what the rules name: every label the rules update is the one on
// screen that shows that number, the scores are drawn in exact red or lime, and a new deal
// puts every stone sprite and the pointer where the state has them.

#include "game/board_view.h"
#include "game/sprites.h"
#include "tests/game/game_screen_fixture.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>

namespace tessarin::game::testing {
namespace {

struct Colour {
    Uint8 r, g, b;
    friend bool operator==(const Colour&, const Colour&) = default;
};
constexpr Colour kSilver{192, 192, 192};
constexpr Colour kRed{255, 0, 0};
constexpr Colour kLime{0, 255, 0};

Colour text_colour(const platform::Label& label) {
    const SDL_Color c = label.style().text_colour;
    return {c.r, c.g, c.b};
}

std::string describe(Colour c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

// Every stone value differs from its mirror across the diagonal, so a board drawn with
// columns and rows swapped shows other pictures in all 56 cells off the diagonal.
int asymmetric(int c, int r) {
    const int v = (c + 2 * r) % 11 + 1;
    return (c * r) % 2 == 1 ? -v : v;
}

class DisplayEffects : public GameScreenTest {
protected:
    // The twelve labels, each where it stands on screen, show the state's numbers, the names
    // and the captions; the captions and counters in silver, the scores in `farbe1`/`farbe2`.
    void expect_labels_show_state(Colour farbe1, Colour farbe2) {
        const GameLabels& l = form.labels();
        const rules::GameState& s = state();
        struct Row {
            const char* name;
            const platform::Label& label;
            SDL_Point at;
            std::string text;
            Colour colour;
        };
        const Row rows[] = {
            {"txt_spieler1", l.txt_spieler1, {612, 70}, "Eins", kSilver},
            {"txt_punkte1", l.txt_punkte1, {612, 120}, std::to_string(s.punkte1), farbe1},
            {"txt_spieler2", l.txt_spieler2, {612, 210}, "Zwei", kSilver},
            {"txt_punkte2", l.txt_punkte2, {612, 260}, std::to_string(s.punkte2), farbe2},
            {"txt_Leveltxt", l.txt_Leveltxt, {610, 370}, "Level", kSilver},
            {"txt_Spieltxt", l.txt_Spieltxt, {610, 395}, "Spiel", kSilver},
            {"txt_wintxt", l.txt_wintxt, {610, 420}, "Gewonnen", kSilver},
            {"txt_verlorentxt", l.txt_verlorentxt, {610, 445}, "Verloren", kSilver},
            {"txt_level", l.txt_level, {690, 370}, std::to_string(s.level), kSilver},
            {"txt_spiel", l.txt_spiel, {690, 395}, std::to_string(s.spiel), kSilver},
            {"txt_gewonnen", l.txt_gewonnen, {690, 420}, std::to_string(s.gewonnen), kSilver},
            {"txt_verloren", l.txt_verloren, {690, 445}, std::to_string(s.verloren), kSilver},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(row.label.rect().x, row.at.x);
            EXPECT_EQ(row.label.rect().y, row.at.y);
            EXPECT_EQ(row.label.text(), row.text);
            EXPECT_EQ(text_colour(row.label), row.colour)
                << "shown in " << describe(text_colour(row.label)) << ", expected "
                << describe(row.colour);
        }
    }

    // Every one of the 64 stone sprites, found by where it is drawn, shows the picture of its
    // cell's value; the pointer sprite stands on the state's pointer.
    void expect_board_shows_state() {
        const BoardView& view = form.board_view();
        std::set<std::pair<int, int>> seen;
        for (const platform::Sprite* sprite : view.engine().draw_order()) {
            const auto* stein = dynamic_cast<const TStein*>(sprite);
            if (stein == nullptr) {
                continue;
            }
            const int c = static_cast<int>(stein->x) / 60;
            const int r = static_cast<int>(stein->y) / 60;
            ASSERT_EQ(stein->x, c * 60.0) << "a stone off the grid";
            ASSERT_EQ(stein->y, r * 60.0) << "a stone off the grid";
            ASSERT_TRUE(c >= 1 && c <= 8 && r >= 1 && r <= 8) << "a stone at " << c << ", " << r;
            ASSERT_TRUE(seen.insert({c, r}).second) << "two stones at " << c << ", " << r;
            const int wert = state().feld(c, r);
            EXPECT_EQ(stein->picture, &pictures.find(BoardView::picture_name(wert)))
                << "cell (" << c << ", " << r << ") holds " << wert << " but shows '"
                << (stein->picture != nullptr ? stein->picture->name() : "") << "'";
        }
        EXPECT_EQ(seen.size(), 64u);
        EXPECT_EQ(view.zeiger().x, state().spalte * 60.0);
        EXPECT_EQ(view.zeiger().y, state().zeile * 60.0);
    }
};

// Three games (a loss at level 1, then two wins) leave level 3, game 4, 2 won and 1 lost:
// four different numbers, so a counter shown in another counter's label cannot pass. The
// scores are checked after every take; a score label keeps its last colour into the next game.
TEST_F(DisplayEffects, EveryLabelTheRulesNameIsTheOneOnScreenThatShowsIt) {
    // Player 1 takes 8 stones and player 2 7 when player 1 opens, 6 and 7 when player 2
    // opens; the last taker's opponent opens the next game.
    const auto minus1 = [](int, int) { return -1; };
    const auto plus1 = [](int, int) { return 1; };
    deal(minus1, 3, 2); // player 1 opens, -8 against -7: lost
    deal(minus1, 0, 7); // player 2 opens, -6 against -7: won
    deal(plus1, 6, 0);  // player 1 opens, 8 against 7: won
    deal(plus1, 2, 4);  // the game after
    start();

    Colour farbe1 = kSilver;
    Colour farbe2 = kSilver;
    expect_labels_show_state(farbe1, farbe2);
    const std::pair<int, int> after_game[] = {{1, 0}, {2, 1}, {3, 2}}; // level, gewonnen
    for (const auto& [level, gewonnen] : after_game) {
        SCOPED_TRACE("game " + std::to_string(state().spiel));
        ASSERT_TRUE(play_to_end([&] {
            farbe1 = state().punkte1 == 0 ? farbe1 : state().punkte1 > 0 ? kLime : kRed;
            farbe2 = state().punkte2 == 0 ? farbe2 : state().punkte2 > 0 ? kLime : kRed;
            expect_labels_show_state(farbe1, farbe2);
        }));
        EXPECT_EQ(state().level, level);
        EXPECT_EQ(state().gewonnen, gewonnen);
        expect_labels_show_state(farbe1, farbe2); // the scores back at "0"
        tick();
        expect_labels_show_state(farbe1, farbe2);
    }
    EXPECT_EQ(state().spiel, 4);
    EXPECT_EQ(state().verloren, 1);
}

// The score labels as drawn into the frame: every pixel inside the frame is black or a shade
// of the score's colour, and the text's solid pixels are exactly clRed (a score of 0 or less)
// or clLime (above 0).
TEST_F(DisplayEffects, ScoresAreDrawnInExactRedUpToZeroAndLimeAbove) {
    // Player 1 opens on the pointer's stone at (5, 4); player 2 answers down column 5, player
    // 1 then goes along row 5.
    deal(
        [](int c, int r) {
            if (c == 5 && r == 4) {
                return 3;
            }
            if (c == 5 && r == 5) {
                return -5;
            }
            return c == 6 && r == 5 ? -3 : 7;
        },
        3, 3);
    start();
    form.Show();

    struct Step {
        Zelle take;
        int label_y; // the score label's top
        const char* text;
        Colour colour;
    };
    const Step steps[] = {
        {{5, 4}, 120, "3", kLime}, // player 1 above 0
        {{5, 5}, 260, "-5", kRed}, // player 2 below 0
        {{6, 5}, 120, "0", kRed},  // player 1 back at exactly 0
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string("score ") + step.text);
        ASSERT_TRUE(take_at(step.take));
        const platform::Label& label =
            step.label_y == 120 ? form.labels().txt_punkte1 : form.labels().txt_punkte2;
        EXPECT_EQ(label.text(), step.text);
        const platform::BackSurface& frame = form.back_surface();
        int solid = 0;
        int foreign = 0;
        // Inside the black line and the bevel.
        for (int y = step.label_y + 2; y < step.label_y + 38; ++y) {
            for (int x = 614; x < 730; ++x) {
                const platform::Rgb p = frame.pixel(x, y);
                solid += Colour{p.r, p.g, p.b} == step.colour ? 1 : 0;
                const bool shade =
                    step.colour == kRed ? p.g == 0 && p.b == 0 : p.r == 0 && p.b == 0;
                foreign += shade ? 0 : 1;
            }
        }
        EXPECT_GT(solid, 20) << "too few pixels in " << describe(step.colour);
        EXPECT_EQ(foreign, 0) << "pixels of another colour in the score label";
    }
}

// The first deal and the deal after a game-ending take: from the next tick on, every stone
// sprite shows its own cell's value and the pointer stands on the state's pointer. The deals
// are asymmetric, so a board drawn transposed differs in 56 cells.
TEST_F(DisplayEffects, EveryDealShowsEachStoneAndThePointerWhereTheStateHasThem) {
    deal([](int c, int r) { return asymmetric(r, c); }, 4, 1); // pointer (6, 2)
    deal(asymmetric, 1, 5);                                    // pointer (3, 6)
    start();
    tick();
    expect_board_shows_state();

    ASSERT_TRUE(play_to_end());
    tick();
    ASSERT_EQ(state().spiel, 2);
    int mirrored_differently = 0;
    for (int c = 1; c <= 8; ++c) {
        for (int r = 1; r <= 8; ++r) {
            mirrored_differently += state().feld(c, r) != state().feld(r, c) ? 1 : 0;
        }
    }
    ASSERT_EQ(mirrored_differently, 56) << "the new deal is not the one the test queued";
    EXPECT_EQ(state().spalte, 3);
    EXPECT_EQ(state().zeile, 6);
    expect_board_shows_state();
}

} // namespace
} // namespace tessarin::game::testing

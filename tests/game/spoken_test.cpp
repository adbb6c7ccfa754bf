// The game in words: what the game screen says after each step and take, the end of a game
// with the series, the computer's answer in the same tick, and the read-outs, all from the
// rules' state.

#include "game/spoken.h"
#include "tests/game/game_screen_fixture.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace tessarin::game::testing {
namespace {

int mixed(int c, int r) {
    const int v = (c * 3 + r) % 11 + 1;
    return (c + r) % 2 == 0 ? -v : v;
}

std::string cell(Zelle z) {
    return "row " + std::to_string(z.r) + ", column " + std::to_string(z.c);
}

TEST(SpokenWords, ValuesLinesScoresAndSeries) {
    EXPECT_EQ(value_words(-11), "minus 11");
    EXPECT_EQ(value_words(7), "plus 7");
    EXPECT_EQ(value_words(0), "empty");

    rules::GameState s;
    for (int c = 1; c <= 8; ++c) {
        for (int r = 1; r <= 8; ++r) {
            s.feld(c, r) = c - r == 0 ? 0 : (c < r ? -(c + r) % 11 - 1 : (c * r) % 11 + 1);
        }
    }
    s.spalte = 4;
    s.zeile = 2;
    s.am_zug = 1;
    s.punkte1 = -3;
    s.punkte2 = 0;
    s.spiel = 3;
    s.level = 2;
    s.gewonnen = 1;
    s.verloren = 1;
    const SpokenNames names{"Anna", ""};
    EXPECT_EQ(line_text(s), "Row 2, column 1 to 8: minus 4, empty, plus 7, plus 9 (pointer), "
                            "plus 11, plus 2, plus 4, plus 6.");
    EXPECT_EQ(where_text(s, names),
              "Anna to move along row 2. Pointer on row 2, column 4: plus 9.");
    s.am_zug = 2;
    EXPECT_EQ(line_text(s), "Column 4, row 1 to 8: plus 5, plus 9 (pointer), plus 2, empty, "
                            "minus 10, minus 11, minus 1, minus 2.");
    EXPECT_EQ(where_text(s, names),
              "Player 2 to move along column 4. Pointer on row 2, column 4: plus 9.");
    EXPECT_EQ(scores_text(s, names), "Scores: Anna minus 3, Player 2 0.");
    EXPECT_EQ(series_text(s), "Game 3. Level 2, won 1, lost 1.");
    EXPECT_EQ(said_after(s, s, {}, names), "") << "nothing changed, nothing said";

    // A board shown anew with one stone fewer where the old one had its empty cell, as the
    // first board a server sends may be: no take, the new board's place.
    rules::GameState sent = s;
    for (int c = 1; c <= 8; ++c) {
        for (int r = 1; r <= 8; ++r) {
            sent.feld(c, r) = s.feld(9 - c, r) == 0 ? 5 : s.feld(9 - c, r);
        }
    }
    sent.feld(4, 2) = 0;
    sent.spalte = 5;
    EXPECT_EQ(said_after(s, sent, {}, names), "The board as dealt: " + where_text(sent, names));
    // One stone gone, all else the same: the take of the player who was to move.
    rules::GameState taken = s;
    taken.feld(4, 2) = 0;
    taken.punkte2 = 9;
    taken.am_zug = 1;
    EXPECT_EQ(said_after(s, taken, {}, names),
              "Player 2 takes plus 9 at row 2, column 4. Scores: Anna minus 3, Player 2 plus 9. " +
                  where_text(taken, names));
    // A server that showed the last take on its own, then the next deal: the end is told with
    // the scores as they stood, and the take is not told again.
    rules::GameState next = sent;
    next.spiel = taken.spiel + 1;
    next.verloren = taken.verloren + 1;
    next.punkte1 = 0;
    next.punkte2 = 0;
    EXPECT_EQ(said_after(taken, next, {}, names),
              "Game 3 over: Anna minus 3, Player 2 plus 9. Player 2 wins. Level 2, won 1, "
              "lost 2. Game 4 dealt. " +
                  where_text(next, names));
}

class SpokenGame : public GameScreenTest {};

// A whole game by two players: each take names the taker, the stone, both scores, whose move
// it is and the pointer; each step the pointer's new cell and stone; the last take the final
// scores, the winner, the series and the new deal. The words of the game are printed.
TEST_F(SpokenGame, EveryStepAndTakeOfAGameInWords) {
    deal(mixed, 3, 2);
    deal(mixed, 5, 6);
    start();
    int punkte[3] = {0, 0, 0};
    const char* name[3] = {"", "Eins", "Zwei"};
    const auto score = [](int p) { return p == 0 ? std::string("0") : value_words(p); };
    const std::vector<Zelle> takes = takes_to_end();
    std::printf("The words of one game (two players, Eins and Zwei), tick by tick:\n");
    for (std::size_t i = 0; i < takes.size(); ++i) {
        SCOPED_TRACE("take " + std::to_string(i + 1));
        const int taker = state().am_zug;
        const int wert = state().feld(takes[i].c, takes[i].r);
        // Steps, one tick each held and one let go, so that each is said on its own.
        rules::Input steer;
        (taker == 1 ? steer.right : steer.down) = true;
        while (state().spalte != takes[i].c || state().zeile != takes[i].r) {
            for (int n = 0; n < rules::kSperreNachZug; ++n) {
                tick(); // the cool-down after the last step or take
            }
            ASSERT_EQ(form.take_spoken(), "");
            tick(steer);
            const std::string said = form.take_spoken();
            std::printf("  %s\n", said.c_str());
            ASSERT_EQ(said, "Pointer on " + cell({state().spalte, state().zeile}) + ": " +
                                value_words(state().feld(state().spalte, state().zeile)) + ".");
        }
        const int spiel = state().spiel;
        for (int n = 0; n < rules::kSperreNachZug; ++n) {
            tick();
        }
        tick({.button1 = true});
        const std::string said = form.take_spoken();
        std::printf("  %s\n", said.c_str());
        punkte[taker] += wert;
        std::string want = std::string(name[taker]) + " takes " + value_words(wert) + " at " +
                           cell(takes[i]) + ". ";
        const std::string scores =
            std::string("Eins ") + score(punkte[1]) + ", Zwei " + score(punkte[2]);
        const std::string where = where_text(state(), {"Eins", "Zwei"});
        if (i + 1 < takes.size()) {
            ASSERT_EQ(state().spiel, spiel);
            EXPECT_EQ(said, want + "Scores: " + scores + ". " + where);
            continue;
        }
        ASSERT_EQ(state().spiel, spiel + 1) << "the last take ends the game";
        const bool eins = punkte[1] > punkte[2];
        want += "Game 1 over: " + scores + ". " + (eins ? "Eins" : "Zwei") + " wins. Level " +
                std::to_string(state().level) + ", won " + std::to_string(eins ? 1 : 0) +
                ", lost " + std::to_string(eins ? 0 : 1) + ". Game 2 dealt. " + where;
        EXPECT_EQ(said, want);
    }
    tick();
    EXPECT_EQ(form.take_spoken(), "") << "a tick that changes nothing says nothing";
}

// Alone against the computer: the player's take and the computer's answer come in one tick,
// and both are said, in their order.
TEST_F(SpokenGame, TheComputersAnswerIsSaidAfterThePlayersTake) {
    deal(mixed, 3, 2);
    form.FormCreate();
    form.spieler_setzen(1, "Eins", "Computer");
    const Zelle zelle{state().spalte, state().zeile};
    const int wert = state().feld(zelle.c, zelle.r);
    tick({.button1 = true});
    const std::string said = form.take_spoken();
    const std::string mine = "Eins takes " + value_words(wert) + " at " + cell(zelle) + ". ";
    ASSERT_EQ(said.rfind(mine, 0), 0u) << said;
    const std::size_t answer = said.find("Computer takes ");
    ASSERT_NE(answer, std::string::npos) << said;
    EXPECT_GT(answer, mine.size());
    EXPECT_EQ(said.substr(said.size() - where_text(state(), {"Eins", "Computer"}).size()),
              where_text(state(), {"Eins", "Computer"}))
        << "it ends with whose move it is after the answer";
    EXPECT_EQ(state().am_zug, 1);
}

// Nothing to read out before the game screen shows; once shown, the opening words come with the
// names the menu gave after showing it, and the read-outs are the state's.
TEST_F(SpokenGame, OpeningWordsAndReadOutsOnceShown) {
    deal(mixed, 3, 2);
    form.FormCreate();
    EXPECT_EQ(form.read_outs(), ReadOuts{});
    form.Show();
    form.spieler_setzen(2, "Eins", "Zwei");
    const SpokenNames names{"Eins", "Zwei"};
    EXPECT_EQ(form.take_spoken(), series_text(state()) + " " + where_text(state(), names));
    EXPECT_EQ(form.read_outs(), (ReadOuts{where_text(state(), names), line_text(state()),
                                          scores_text(state(), names), series_text(state())}));
    EXPECT_EQ(form.take_spoken(), "") << "said once";
}

} // namespace
} // namespace tessarin::game::testing

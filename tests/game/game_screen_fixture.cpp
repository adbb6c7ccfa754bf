#include "tests/game/game_screen_fixture.h"

#include <string>

namespace tessarin::game::testing {

namespace {

// The line's next cell in the direction of travel, wrapping at the edge.
int next(int i) {
    return i % 8 + 1;
}

std::string cell(Zelle z) {
    return "(" + std::to_string(z.c) + ", " + std::to_string(z.r) + ")";
}

} // namespace

void GameScreenTest::deal(const WertVon& wert, int a, int b) {
    std::vector<int> werte;
    for (int c = 1; c <= 8; ++c) {
        for (int r = 1; r <= 8; ++r) {
            werte.push_back(wert(c, r));
        }
    }
    zufall.weiter(rules::testing::deal_skript(werte, a, b));
}

void GameScreenTest::start() {
    form.FormCreate();
    form.spieler_setzen(2, "Eins", "Zwei");
}

void GameScreenTest::tick(const rules::Input& input) {
    form.DXTimer1Timer(input);
}

::testing::AssertionResult GameScreenTest::take_at(Zelle ziel) {
    const bool spieler1 = state().am_zug == 1;
    if (spieler1 ? ziel.r != state().zeile : ziel.c != state().spalte) {
        return ::testing::AssertionFailure()
               << "player " << state().am_zug << " cannot reach " << cell(ziel) << " from "
               << cell({state().spalte, state().zeile});
    }
    rules::Input steer;
    (spieler1 ? steer.right : steer.down) = true;
    for (int i = 0; i < 400 && (state().spalte != ziel.c || state().zeile != ziel.r); ++i) {
        tick(steer);
    }
    if (state().spalte != ziel.c || state().zeile != ziel.r) {
        return ::testing::AssertionFailure() << "the pointer did not reach " << cell(ziel);
    }
    const int spiel = state().spiel;
    tick({.button1 = true});
    if (state().spiel == spiel && state().feld(ziel.c, ziel.r) != 0) {
        return ::testing::AssertionFailure() << "the stone at " << cell(ziel) << " was not taken";
    }
    return ::testing::AssertionSuccess();
}

std::vector<Zelle> GameScreenTest::takes_to_end() const {
    const int d = state().spalte; // the pointer's column; the empty cell lies left of it
    const int c0 = d - 1;
    const int r0 = state().zeile;
    std::vector<Zelle> takes{{d, r0}};
    if (state().am_zug == 1) {
        // Player 2 works down columns d and c0 in turn, player 1 crosses between them: column
        // c0, which started with its one empty cell, empties with player 1's eighth take.
        int r = r0;
        for (int i = 1; i <= 7; ++i) {
            r = next(r);
            const int hier = i % 2 == 1 ? d : c0;
            takes.push_back({hier, r});
            takes.push_back({hier == d ? c0 : d, r});
        }
    } else {
        // Player 2 opens in row r0, the row of the empty cell. Player 1 takes along that row
        // and leaves it by way of a fresh row and back, until player 2 takes its last stone.
        std::vector<int> spalten; // the row's stones from the pointer on, rightwards
        for (int c = d; spalten.size() < 7; c = next(c)) {
            if (c != c0) {
                spalten.push_back(c);
            }
        }
        int r = r0;
        for (std::size_t k = 1; k < 7; k += 2) {
            r = next(r);
            takes.push_back({spalten[k], r0});
            takes.push_back({spalten[k], r});
            takes.push_back({spalten[k + 1], r});
            takes.push_back({spalten[k + 1], r0});
        }
    }
    return takes;
}

::testing::AssertionResult GameScreenTest::play_to_end(const std::function<void()>& after_take) {
    const int spiel = state().spiel;
    const std::vector<Zelle> takes = takes_to_end();
    for (std::size_t i = 0; i < takes.size(); ++i) {
        if (auto taken = take_at(takes[i]); !taken) {
            return taken << " (take " << i + 1 << " of " << takes.size() << ")";
        }
        const bool last = i + 1 == takes.size();
        if ((state().spiel != spiel) != last) {
            return ::testing::AssertionFailure()
                   << "take " << i + 1 << " of " << takes.size()
                   << (last ? " did not end the game" : " ended the game early");
        }
        if (!last && after_take) {
            after_take();
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace tessarin::game::testing

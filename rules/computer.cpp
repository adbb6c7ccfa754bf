#include "rules/computer.h"

#include "rules/rules_step.h"

namespace tessarin::rules {

int computer_wahl(const GameState& state) {
    int best = -12;
    int wahl = 0;
    for (int r = 1; r <= kBrettGroesse; ++r) {
        const int v = state.feld(state.spalte, r);
        if (v > best && v != 0) {
            best = v;
            wahl = r;
        }
    }
    return wahl;
}

namespace {

// Takes the stone of row `wahl` in the pointer's column for player 2.
bool nehmen(GameState& state, int wahl, RandomSource& zufall, Effects& effekte) {
    if (wahl == 0) {
        return false; // no stone in the column: nothing to take
    }
    detail::stein_nehmen(state, 2, state.spalte, wahl, effekte);
    state.zeile = wahl;
    effekte.emplace_back(PointerMoved{state.spalte * 60, state.zeile * 60});

    if (zeile_leer(state, state.zeile)) {
        spielende(state, zufall, effekte);
        return true;
    }
    state.am_zug = 1;
    return false;
}

} // namespace

bool Computerspieler(GameState& state, RandomSource& zufall, Effects& effekte) {
    return nehmen(state, computer_wahl(state), zufall, effekte);
}

bool Computerspieler(GameState& state, RandomSource& zufall, Effects& effekte, Opponent& gegner) {
    if (state.am_zug != 2) {
        return false; // only ever asked with player 2 to move; a row's stone is none of its own
    }
    return nehmen(state, gegner.wahl(state).zeile, zufall, effekte);
}

} // namespace tessarin::rules

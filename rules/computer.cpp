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

bool Computerspieler(GameState& state, RandomSource& zufall, Effects& effekte) {
    const int wahl = computer_wahl(state);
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

} // namespace tessarin::rules

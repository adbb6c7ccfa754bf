#pragma once

// Tessarin's game rules: the game state, the deals, the rules step and the computer opponents.
// Pure logic: no window, drawing, input device or I/O. Everything the screen has to show comes
// back as display effects (rules/effects.h) that the caller carries out in order.
//
// How the game screen uses it:
//
//   Creation:
//     GameState state;  ClockRandom zufall;  Effects effekte;
//     Opponent gegner(<the kind chosen for the run>);
//     erster_deal(state, zufall);
//     create the sprites from `state`: the 64 stones column by column (picture
//     bild_name(state.feld(c, r)) at c * 60, r * 60), the pointer at spalte * 60, zeile * 60,
//     then the background.
//   Start clicked:
//     state.anzahl_spieler = anzahl;
//   Every tick, in this order:
//     effekte.clear();
//     abkuehlen(state);
//     Input input = <read up, down, left, right, button 1>;
//     const bool ende = regelschritt(state, input, zufall, effekte);
//     if (!ende && state.anzahl_spieler == 1 && state.am_zug == 2)
//         Computerspieler(state, zufall, effekte, gegner);  // the run's Opponent
//     carry out `effekte` in order (pointer position, cell pictures, label texts and colours,
//     a re-dealt board);
//     if (ende) return;   // a game ended in the rules step: nothing is drawn in this tick
//     move the sprites, clear, draw, present.

#include "rules/computer.h"
#include "rules/deal.h"
#include "rules/effects.h"
#include "rules/game_state.h"
#include "rules/opponent.h"
#include "rules/random_source.h"
#include "rules/rules_step.h"
#include "rules/search.h"

namespace tessarin::rules {

// What one tick's rules did.
struct TaktErgebnis {
    bool spiel_beendet = false; // a game ended, in the rules step or by the computer's take
    bool zeichnen = true;       // false when the rules step ended a game: no frame this tick
};

// The rules part of one tick as above, for callers that already hold the tick's input
// (simulations, benchmarks), with the greedy computer or the one given.
inline TaktErgebnis regeltakt(GameState& state, const Input& input, RandomSource& zufall,
                              Effects& effekte, Opponent* gegner = nullptr) {
    abkuehlen(state);
    if (regelschritt(state, input, zufall, effekte)) {
        return {true, false};
    }
    if (state.anzahl_spieler == 1 && state.am_zug == 2) {
        return {gegner != nullptr ? Computerspieler(state, zufall, effekte, *gegner)
                                  : Computerspieler(state, zufall, effekte),
                true};
    }
    return {false, true};
}

} // namespace tessarin::rules

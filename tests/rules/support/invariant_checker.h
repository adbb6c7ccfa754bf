#pragma once

// Watches a run of the rules step by step and checks what must hold after every step:
// values and pointer in range, exactly one empty cell with the pointer right of it after every
// deal, each score equal to the sum of the stones its player took, the greedy computer, the
// end test on the next mover's line, the series counters (level >= 1,
// spiel = 1 + won + lost + ties), who opens the next game, and a screen that, carrying out
// only the effects, shows what the state holds. Used by the soak test and the fuzz target.

#include "rules/effects.h"
#include "rules/game_state.h"
#include "rules/random_source.h"
#include "tests/rules/support/screen_model.h"

#include <string>
#include <vector>

namespace tessarin::rules::testing {

enum class Schritt { regelschritt, computer };

struct Zaehler {
    long schritte = 0;
    long zuege = 0; // pointer moves by a player
    long steine = 0;
    long computer_steine = 0;
    long spiele = 0; // games ended
    long unentschieden = 0;
    long computer_spielende = 0;
    int hoechstes_level = 1;
};

class InvariantChecker {
public:
    // Starts from the state right after the first deal.
    explicit InvariantChecker(const GameState& gedealt);

    // After one step: `vorher` is the state right before it (after the cool-down),
    // `effekte` the effects of this step only, `ende` what the step returned.
    void pruefen(Schritt art, const GameState& vorher, const GameState& nachher,
                 const Effects& effekte, bool ende);

    bool ok() const { return fehler_.empty(); }
    // The first failures found (at most 20), each with the step number.
    const std::vector<std::string>& fehler() const { return fehler_; }
    const Zaehler& zaehler() const { return zaehler_; }

private:
    void melden(const std::string& text);
    void deal_pruefen(const GameState& state, int erwartet_am_zug);
    void bereich_pruefen(const GameState& state);

    ScreenModel anzeige_;
    int summe_[3] = {0, 0, 0}; // stones taken in this game by player 1 and 2
    Colour farbe_[3] = {clSilver, clSilver, clSilver};
    Zaehler zaehler_;
    std::vector<std::string> fehler_;
};

// One tick of the frame step's rules part (cool-down, rules step, and the computer when it is
// due), with every step checked.
void geprueft_takten(GameState& state, const Input& input, RandomSource& zufall, Effects& effekte,
                     InvariantChecker& pruefer);

} // namespace tessarin::rules::testing

#include "rules/deal.h"

namespace tessarin::rules {

namespace {

void alle_felder_ziehen(GameState& state, RandomSource& zufall) {
    for (int c = 1; c <= kBrettGroesse; ++c) {
        for (int r = 1; r <= kBrettGroesse; ++r) {
            state.feld(c, r) = stein_ziehen(zufall);
        }
    }
}

// Empties the cell at column a + 1, row b + 1 and puts the pointer on the stone right of it.
void startfeld_waehlen(GameState& state, RandomSource& zufall) {
    const int a = zufall.below(7);
    const int b = zufall.below(8);
    state.feld(a + 1, b + 1) = 0;
    state.spalte = a + 2;
    state.zeile = b + 1;
}

} // namespace

int stein_ziehen(RandomSource& zufall) {
    int v = zufall.below(23) - 11;
    while (v == 0) {
        v = zufall.below(23) - 11;
    }
    return v;
}

void erster_deal(GameState& state, RandomSource& zufall) {
    state.spiel = 1;
    state.level = 1;
    zufall.reseed();
    alle_felder_ziehen(state, zufall);
    startfeld_waehlen(state, zufall);
    state.sperre = 0;
    state.am_zug = 1;
    state.punkte1 = 0;
    state.punkte2 = 0;
}

void Restarten(GameState& state, RandomSource& zufall, Effects& effekte) {
    zufall.reseed();
    alle_felder_ziehen(state, zufall);
    startfeld_waehlen(state, zufall);
    state.sperre = 0;
    state.am_zug = state.am_zug == 1 ? 2 : 1;
    state.punkte1 = 0;
    state.punkte2 = 0;

    BoardDealt brett;
    for (int c = 1; c <= kBrettGroesse; ++c) {
        for (int r = 1; r <= kBrettGroesse; ++r) {
            brett.werte[static_cast<std::size_t>((c - 1) * 8 + (r - 1))] =
                static_cast<std::int8_t>(state.feld(c, r));
        }
    }
    effekte.emplace_back(brett);
    effekte.emplace_back(PointerMoved{state.spalte * 60, state.zeile * 60});
    effekte.emplace_back(LabelText{Label::txt_punkte1, "0"});
    effekte.emplace_back(LabelText{Label::txt_punkte2, "0"});
}

} // namespace tessarin::rules

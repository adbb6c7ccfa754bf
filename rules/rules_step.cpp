#include "rules/rules_step.h"

#include "rules/deal.h"

#include <limits>
#include <string>

namespace tessarin::rules {

namespace {

// One step forward along a line (down in a column, right in a row): the last cell wraps to
// the first, then empty cells are passed over, at most 9 further steps.
template <typename Leer>
int vorwaerts(int pos, Leer leer) {
    if (pos == 8) {
        pos = 0;
    }
    pos = pos + 1;
    int k = 0;
    while (leer(pos) && k < 9) {
        pos = pos + 1;
        k = k + 1;
        if (pos > 8) {
            pos = 1;
        }
    }
    return pos;
}

// One step backward along a line (up in a column, left in a row): the first cell wraps to
// the last, then empty cells are passed over, at most 9 further steps.
template <typename Leer>
int rueckwaerts(int pos, Leer leer) {
    if (pos == 1) {
        pos = 9;
    }
    pos = pos - 1;
    int k = 0;
    while (leer(pos) && k < 9) {
        k = k + 1;
        pos = pos >= 2 ? pos - 1 : 8;
    }
    return pos;
}

void zeiger_zeigen(const GameState& state, Effects& effekte) {
    effekte.emplace_back(PointerMoved{state.spalte * 60, state.zeile * 60});
}

// Steps 2 to 5: at most one move, the first of down, up, left, right that the player to
// move may make.
void zeiger_bewegen(GameState& state, const Input& input, Effects& effekte) {
    auto leer_in_spalte = [&state](int r) { return state.feld(state.spalte, r) == 0; };
    auto leer_in_zeile = [&state](int c) { return state.feld(c, state.zeile) == 0; };

    if (input.down && state.sperre <= 0 && state.am_zug == 2) {
        state.sperre = kSperreNachZug;
        state.zeile = vorwaerts(state.zeile, leer_in_spalte);
        zeiger_zeigen(state, effekte);
    }
    if (input.up && state.sperre <= 0 && state.am_zug == 2) {
        state.sperre = kSperreNachZug;
        state.zeile = rueckwaerts(state.zeile, leer_in_spalte);
        zeiger_zeigen(state, effekte);
    }
    if (input.left && state.sperre <= 0 && state.am_zug == 1) {
        state.sperre = kSperreNachZug;
        state.spalte = rueckwaerts(state.spalte, leer_in_zeile);
        zeiger_zeigen(state, effekte);
    }
    if (input.right && state.sperre <= 0 && state.am_zug == 1) {
        state.sperre = kSperreNachZug;
        state.spalte = vorwaerts(state.spalte, leer_in_zeile);
        zeiger_zeigen(state, effekte);
    }
}

} // namespace

void abkuehlen(GameState& state) {
    // Left alone the counter would wrap around after 2^31 idle ticks (about 25 days of 1 ms
    // ticks) and block every move; only whether it is above 0 matters, so it stops instead.
    if (state.sperre > std::numeric_limits<std::int32_t>::min()) {
        state.sperre = state.sperre - 1;
    }
}

bool zeile_leer(const GameState& state, int r) {
    for (int c = 1; c <= kBrettGroesse; ++c) {
        if (state.feld(c, r) != 0) {
            return false;
        }
    }
    return true;
}

bool spalte_leer(const GameState& state, int c) {
    for (int r = 1; r <= kBrettGroesse; ++r) {
        if (state.feld(c, r) != 0) {
            return false;
        }
    }
    return true;
}

void detail::stein_nehmen(GameState& state, int spieler, int c, int r, Effects& effekte) {
    std::int32_t& punkte = spieler == 1 ? state.punkte1 : state.punkte2;
    const Label label = spieler == 1 ? Label::txt_punkte1 : Label::txt_punkte2;
    punkte = punkte + state.feld(c, r);
    effekte.emplace_back(LabelText{label, std::to_string(punkte)});
    effekte.emplace_back(LabelColour{label, punkte_farbe(punkte)});
    state.feld(c, r) = 0;
    effekte.emplace_back(CellPicture{c, r, bild_name(0)});
}

void punkte_zaehlen(GameState& state, Effects& effekte) {
    detail::stein_nehmen(state, state.am_zug, state.spalte, state.zeile, effekte);
}

void spielende(GameState& state, RandomSource& zufall, Effects& effekte) {
    if (state.punkte1 > state.punkte2) {
        state.level = state.level + 1;
        state.gewonnen = state.gewonnen + 1;
        effekte.emplace_back(LabelText{Label::txt_level, std::to_string(state.level)});
        effekte.emplace_back(LabelText{Label::txt_gewonnen, std::to_string(state.gewonnen)});
    } else if (state.punkte1 < state.punkte2) {
        state.level = state.level - 1;
        if (state.level < 1) {
            state.level = 1;
        }
        state.verloren = state.verloren + 1;
        effekte.emplace_back(LabelText{Label::txt_level, std::to_string(state.level)});
        effekte.emplace_back(LabelText{Label::txt_verloren, std::to_string(state.verloren)});
    }
    state.spiel = state.spiel + 1;
    effekte.emplace_back(LabelText{Label::txt_spiel, std::to_string(state.spiel)});
    state.knopf_loslassen = true;
    Restarten(state, zufall, effekte);
}

bool regelschritt(GameState& state, const Input& input, RandomSource& zufall, Effects& effekte) {
    zeiger_bewegen(state, input, effekte);

    if (!input.button1) {
        state.knopf_loslassen = false;
        return false;
    }
    if (state.knopf_loslassen || state.feld(state.spalte, state.zeile) == 0) {
        return false;
    }
    state.sperre = kSperreNachZug;
    punkte_zaehlen(state, effekte);

    // The next mover steers along the row (player 1) or the column (player 2) of the pointer.
    const bool ende =
        state.am_zug == 2 ? zeile_leer(state, state.zeile) : spalte_leer(state, state.spalte);
    if (ende) {
        spielende(state, zufall, effekte);
        return true;
    }
    state.am_zug = state.am_zug == 1 ? 2 : 1;
    return false;
}

} // namespace tessarin::rules

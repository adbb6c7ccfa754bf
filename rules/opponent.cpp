#include "rules/opponent.h"

#include "rules/computer.h"

#include <algorithm>

namespace tessarin::rules {

std::int64_t serien_knoten(int level, std::int64_t knoten) {
    if (level <= 1) {
        return 0;
    }
    if (level >= kSerieStarkAb) {
        return knoten;
    }
    return std::max<std::int64_t>(knoten >> (2 * (kSerieStarkAb - level)), 1);
}

SearchResult gierige_wahl(const GameState& state) {
    SearchResult r;
    if (state.am_zug == 2) {
        r.zeile = computer_wahl(state);
        r.spalte = r.zeile == 0 ? 0 : state.spalte;
        return r;
    }
    int best = -12;
    for (int c = 1; c <= kBrettGroesse; ++c) {
        const int v = state.feld(c, state.zeile);
        if (v > best && v != 0) {
            best = v;
            r.spalte = c;
            r.zeile = state.zeile;
        }
    }
    return r;
}

Opponent::Opponent(OpponentKind art, std::int64_t knoten) : art_(art), knoten_(knoten) {}

SearchResult Opponent::wahl(const GameState& state) {
    SearchLimits grenzen;
    grenzen.knoten = knoten_;
    switch (art_) {
    case OpponentKind::greedy:
        return gierige_wahl(state);
    case OpponentKind::strong:
        break;
    case OpponentKind::series:
        grenzen.knoten = serien_knoten(state.level, knoten_);
        if (grenzen.knoten == 0) {
            return gierige_wahl(state);
        }
        if (state.level < kSerieStarkAb) {
            // Below strong the budget is too small to solve from sixteen stones; the deepening
            // search still plays the end exactly once it reaches it.
            grenzen.exakt_ab = 0;
        }
        break;
    }
    return suche_.waehlen(state, grenzen);
}

} // namespace tessarin::rules

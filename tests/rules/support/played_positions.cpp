#include "tests/rules/support/played_positions.h"

#include "rules/rules.h"

#include <cstdint>

namespace tessarin::rules {

std::vector<GameState> gespielte_stellungen(int deals) {
    std::vector<GameState> stellungen;
    for (int d = 1; d <= deals; ++d) {
        SeededRandom zufall(static_cast<std::uint32_t>(d));
        GameState s;
        erster_deal(s, zufall);
        s.am_zug = d % 2 == 0 ? 1 : 2;
        while (true) {
            stellungen.push_back(s);
            const SearchResult w = gierige_wahl(s);
            s.feld(w.spalte, w.zeile) = 0;
            s.spalte = w.spalte;
            s.zeile = w.zeile;
            if (s.am_zug == 1 ? spalte_leer(s, s.spalte) : zeile_leer(s, s.zeile)) {
                break;
            }
            s.am_zug = 3 - s.am_zug;
        }
    }
    return stellungen;
}

} // namespace tessarin::rules

#include "rules/search.h"

#include <algorithm>
#include <bit>

namespace tessarin::rules {

namespace {

// Cell (c, r) is bit (c - 1) * 8 + (r - 1): a column is one byte, a row every eighth bit.
constexpr std::uint64_t kZeilenMaske = 0x0101010101010101ULL;
constexpr std::uint64_t kSpaltenMaske = 0xFFULL;
constexpr int kKeinZug = 64;
constexpr int kUnendlich = 10000; // beyond any margin (63 stones of 11 at most)

constexpr int kTabellenBits = 15;
// The estimate at the horizon: this share of the highest stone the player to move could take.
constexpr int kSchaetzZaehler = 1;
constexpr int kSchaetzNenner = 2;
constexpr std::uint8_t kExakt = 0;
constexpr std::uint8_t kUntergrenze = 1;
constexpr std::uint8_t kObergrenze = 2;

// The cells of a line: player 1 (0) steers along row `linie`, player 2 (1) along column `linie`.
std::uint64_t linie_maske(int linie, int spieler) {
    return spieler == 0 ? kZeilenMaske << linie : kSpaltenMaske << (8 * linie);
}

// The line the next player steers along after a take of cell `zelle` by `spieler`.
int naechste_linie(int zelle, int spieler) {
    return spieler == 0 ? zelle >> 3 : zelle & 7;
}

std::size_t tabellen_index(std::uint64_t belegt, std::uint8_t linie) {
    std::uint64_t x = belegt ^ (static_cast<std::uint64_t>(linie) * 0x9E3779B97F4A7C15ULL);
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    x ^= x >> 31;
    return static_cast<std::size_t>(x >> (64 - kTabellenBits));
}

// Sorts the takes (cells) by their keys, highest first; equal keys keep their order, so the
// order and with it the search never depend on anything but the position.
void sortieren(int* zellen, int* schluessel, int n) {
    for (int i = 1; i < n; ++i) {
        const int z = zellen[i];
        const int s = schluessel[i];
        int j = i;
        while (j > 0 && schluessel[j - 1] < s) {
            zellen[j] = zellen[j - 1];
            schluessel[j] = schluessel[j - 1];
            --j;
        }
        zellen[j] = z;
        schluessel[j] = s;
    }
}

} // namespace

Search::Search() = default;

void Search::beginnen(const GameState& state, std::int64_t knoten) {
    // A new generation makes every entry of earlier searches invisible, as if the table were
    // new: what an earlier move searched never changes this one.
    if (tabelle_.empty()) {
        tabelle_.resize(std::size_t{1} << kTabellenBits); // only an opponent that searches
    }
    if (++generation_ == 0) {
        std::fill(tabelle_.begin(), tabelle_.end(), Eintrag{});
        generation_ = 1;
    }
    belegt_ = 0;
    for (int c = 1; c <= kBrettGroesse; ++c) {
        for (int r = 1; r <= kBrettGroesse; ++r) {
            const int zelle = (c - 1) * 8 + (r - 1);
            const int wert = state.feld(c, r);
            werte_[static_cast<std::size_t>(zelle)] = static_cast<std::int8_t>(wert);
            if (wert != 0) {
                belegt_ |= std::uint64_t{1} << zelle;
            }
        }
    }
    // Each line's cells by their stones, highest first (rows, then columns).
    for (int linie = 0; linie < 16; ++linie) {
        auto& rang = rangfolge_[static_cast<std::size_t>(linie)];
        for (int i = 0; i < 8; ++i) {
            rang[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(linie < 8 ? i * 8 + linie : (linie - 8) * 8 + i);
        }
        std::stable_sort(rang.begin(), rang.end(),
                         [this](std::uint8_t a, std::uint8_t b) { return werte_[a] > werte_[b]; });
    }
    spieler_ = state.am_zug == 1 ? 0 : 1;
    linie_ = spieler_ == 0 ? state.zeile - 1 : state.spalte - 1;
    budget_ = std::max<std::int64_t>(knoten, 1);
    knoten_ = 0;
    abgebrochen_ = false;

    std::array<int, 8> schluessel{};
    wurzel_anzahl_ = 0;
    for (std::uint64_t zuege = belegt_ & linie_maske(linie_, spieler_); zuege != 0;
         zuege &= zuege - 1) {
        const int zelle = std::countr_zero(zuege);
        wurzel_zuege_[static_cast<std::size_t>(wurzel_anzahl_)] = zelle;
        schluessel[static_cast<std::size_t>(wurzel_anzahl_)] =
            werte_[static_cast<std::size_t>(zelle)];
        ++wurzel_anzahl_;
    }
    sortieren(wurzel_zuege_.data(), schluessel.data(), wurzel_anzahl_);
}

int Search::hoechster(std::uint64_t belegt, int linie, int spieler) const {
    // The line's cells, highest stone first: the first one still holding its stone.
    for (const std::uint8_t zelle : rangfolge_[static_cast<std::size_t>(spieler * 8 + linie)]) {
        if ((belegt >> zelle & 1) != 0) {
            return werte_[zelle];
        }
    }
    return 0; // an empty line: the game is over
}

int Search::negamax(std::uint64_t belegt, int linie, int spieler, int tiefe, int alpha, int beta) {
    if (knoten_ >= budget_) {
        abgebrochen_ = true;
        return 0;
    }
    ++knoten_;
    std::uint64_t zuege = belegt & linie_maske(linie, spieler);
    if (zuege == 0) {
        return 0; // the last take ended the game
    }
    if (tiefe >= std::popcount(belegt)) {
        tiefe = kVolleTiefe; // the rest of the game lies within reach: the value is exact
    } else if (tiefe == 0) {
        return hoechster(belegt, linie, spieler) * kSchaetzZaehler / kSchaetzNenner;
    }

    const auto schluessel = static_cast<std::uint8_t>(linie | spieler << 3);
    Eintrag& eintrag = tabelle_[tabellen_index(belegt, schluessel)];
    int tabellen_zug = kKeinZug;
    if (eintrag.generation == generation_ && eintrag.belegt == belegt &&
        eintrag.linie == schluessel) {
        tabellen_zug = eintrag.zug;
        if (eintrag.tiefe >= tiefe) {
            const int wert = eintrag.wert;
            if (eintrag.art == kExakt || (eintrag.art == kUntergrenze && wert >= beta) ||
                (eintrag.art == kObergrenze && wert <= alpha)) {
                return wert;
            }
        }
    }

    // Each take with the highest stone of the line it hands over. One ply before the horizon
    // the take is worth its stone less the estimate of that line; deeper, the takes are
    // searched in the order of their stone less that highest stone, the table's best first.
    int zellen[8];
    int ordnung[8];
    int n = 0;
    for (; zuege != 0; zuege &= zuege - 1) {
        const int zelle = std::countr_zero(zuege);
        zellen[n] = zelle;
        ordnung[n] = hoechster(belegt & ~(std::uint64_t{1} << zelle),
                               naechste_linie(zelle, spieler), spieler ^ 1);
        ++n;
    }
    const int alpha_anfang = alpha;
    int bester = -kUnendlich;
    int bester_zug = kKeinZug;
    if (tiefe == 1) {
        if (knoten_ + n > budget_) {
            abgebrochen_ = true;
            return 0;
        }
        knoten_ += n; // the positions after each take, judged at a glance
        for (int i = 0; i < n; ++i) {
            const int wert = werte_[static_cast<std::size_t>(zellen[i])] -
                             ordnung[i] * kSchaetzZaehler / kSchaetzNenner;
            if (wert > bester) {
                bester = wert;
                bester_zug = zellen[i];
            }
        }
    } else {
        for (int i = 0; i < n; ++i) {
            ordnung[i] = zellen[i] == tabellen_zug
                             ? kUnendlich
                             : werte_[static_cast<std::size_t>(zellen[i])] - ordnung[i];
        }
        sortieren(zellen, ordnung, n);
        for (int i = 0; i < n; ++i) {
            const int zelle = zellen[i];
            const int stein = werte_[static_cast<std::size_t>(zelle)];
            const std::uint64_t danach = belegt & ~(std::uint64_t{1} << zelle);
            const int neu = naechste_linie(zelle, spieler);
            int wert = 0;
            if (i == 0) {
                wert = stein -
                       negamax(danach, neu, spieler ^ 1, tiefe - 1, stein - beta, stein - alpha);
            } else {
                // The first take is most likely the best: the others only have to show that
                // they are not better, which a window of width one shows cheaper.
                wert = stein - negamax(danach, neu, spieler ^ 1, tiefe - 1, stein - alpha - 1,
                                       stein - alpha);
                if (wert > alpha && wert < beta && !abgebrochen_) {
                    wert = stein - negamax(danach, neu, spieler ^ 1, tiefe - 1, stein - beta,
                                           stein - alpha);
                }
            }
            if (abgebrochen_) {
                return 0;
            }
            if (wert > bester) {
                bester = wert;
                bester_zug = zelle;
                if (wert > alpha) {
                    alpha = wert;
                    if (alpha >= beta) {
                        break;
                    }
                }
            }
        }
    }

    eintrag.belegt = belegt;
    eintrag.generation = generation_;
    eintrag.wert = static_cast<std::int16_t>(bester);
    eintrag.linie = schluessel;
    eintrag.tiefe = static_cast<std::int8_t>(tiefe);
    eintrag.art = tiefe == 1               ? kExakt // every take judged, none cut off
                  : bester <= alpha_anfang ? kObergrenze
                  : bester >= beta         ? kUntergrenze
                                           : kExakt;
    eintrag.zug = static_cast<std::uint8_t>(bester_zug);
    return bester;
}

bool Search::wurzel(int tiefe, int& wahl, int& wert) {
    int alpha = -kUnendlich;
    int beste = -1;
    for (int i = 0; i < wurzel_anzahl_; ++i) {
        const int zelle = wurzel_zuege_[static_cast<std::size_t>(i)];
        const int stein = werte_[static_cast<std::size_t>(zelle)];
        const std::uint64_t danach = belegt_ & ~(std::uint64_t{1} << zelle);
        const int neu = naechste_linie(zelle, spieler_);
        int w = 0;
        if (beste < 0) {
            w = stein -
                negamax(danach, neu, spieler_ ^ 1, tiefe - 1, stein - kUnendlich, stein - alpha);
        } else {
            // As in the tree: first only whether the take beats the best so far.
            w = stein -
                negamax(danach, neu, spieler_ ^ 1, tiefe - 1, stein - alpha - 1, stein - alpha);
            if (w > alpha && !abgebrochen_) {
                w = stein - negamax(danach, neu, spieler_ ^ 1, tiefe - 1, stein - kUnendlich,
                                    stein - alpha);
            }
        }
        if (abgebrochen_) {
            break;
        }
        if (w > alpha) {
            alpha = w;
            beste = i;
        }
    }
    if (beste < 0) {
        return false;
    }
    // The best take leads the next, deeper search; the others keep their order.
    std::rotate(wurzel_zuege_.begin(), wurzel_zuege_.begin() + beste,
                wurzel_zuege_.begin() + beste + 1);
    wahl = wurzel_zuege_[0];
    wert = alpha;
    return true;
}

SearchResult Search::ergebnis(int zelle, int wert, int tiefe, bool exakt) const {
    SearchResult r;
    r.spalte = zelle / 8 + 1;
    r.zeile = zelle % 8 + 1;
    r.wert = wert;
    r.tiefe = tiefe;
    r.exakt = exakt;
    r.knoten = knoten_;
    return r;
}

SearchResult Search::loesen(const GameState& state, std::int64_t knoten) {
    beginnen(state, knoten);
    if (wurzel_anzahl_ == 0) {
        return {};
    }
    int wahl = 0;
    int wert = 0;
    if (!wurzel(kVolleTiefe, wahl, wert)) {
        // Not even one take searched to the end: the highest stone.
        return ergebnis(wurzel_zuege_[0], werte_[static_cast<std::size_t>(wurzel_zuege_[0])], 0,
                        false);
    }
    return ergebnis(wahl, wert, kVolleTiefe, !abgebrochen_);
}

SearchResult Search::waehlen(const GameState& state, const SearchLimits& limits) {
    beginnen(state, limits.knoten);
    if (wurzel_anzahl_ == 0) {
        return {};
    }
    const int steine = std::popcount(belegt_);
    if (limits.exakt_ab > 0 && steine <= limits.exakt_ab) {
        return loesen(state, limits.knoten);
    }

    // Deeper and deeper while the budget lasts. A search the budget cut short still counts
    // when it got through its first take, which is the best of the search before: whatever
    // it found better by then is better at the deeper look too.
    int wahl = wurzel_zuege_[0];
    int wert = werte_[static_cast<std::size_t>(wahl)];
    int erreicht = 0;
    const int bis = std::min(std::max(limits.tiefe, 1), steine);
    for (int tiefe = 1; tiefe <= bis && !abgebrochen_; ++tiefe) {
        int w = 0;
        int z = 0;
        if (!wurzel(tiefe, z, w)) {
            break;
        }
        wahl = z;
        wert = w;
        erreicht = tiefe;
    }
    return ergebnis(wahl, wert, erreicht, erreicht >= steine && !abgebrochen_);
}

} // namespace tessarin::rules

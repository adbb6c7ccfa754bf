#include "tests/rules/support/invariant_checker.h"

#include "rules/computer.h"
#include "rules/rules_step.h"

#include <algorithm>
#include <optional>

namespace tessarin::rules::testing {

namespace {

std::string zelle(int c, int r) {
    std::string text(1, '(');
    text += std::to_string(c);
    text += ',';
    text += std::to_string(r);
    text += ')';
    return text;
}

int anderer(int spieler) {
    return spieler == 1 ? 2 : 1;
}

// Row of the highest stone in the pointer's column, the topmost among equals; 0 if none.
int hoechster_stein(const GameState& s) {
    int wahl = 0;
    for (int r = 1; r <= 8; ++r) {
        const int v = s.feld(s.spalte, r);
        if (v != 0 && (wahl == 0 || v > s.feld(s.spalte, wahl))) {
            wahl = r;
        }
    }
    return wahl;
}

struct Genommen {
    int c = 0;
    int r = 0;
    int wert = 0;
};

} // namespace

InvariantChecker::InvariantChecker(const GameState& gedealt) : anzeige_(gedealt) {
    deal_pruefen(gedealt, 1);
    bereich_pruefen(gedealt);
    if (gedealt.level != 1 || gedealt.spiel != 1 || gedealt.gewonnen != 0 ||
        gedealt.verloren != 0) {
        melden("first deal: series counters not at their start values");
    }
}

void InvariantChecker::melden(const std::string& text) {
    if (fehler_.size() < 20) {
        fehler_.push_back("step " + std::to_string(zaehler_.schritte) + ": " + text);
    }
}

void InvariantChecker::deal_pruefen(const GameState& s, int erwartet_am_zug) {
    int leer = 0;
    for (int c = 1; c <= 8; ++c) {
        for (int r = 1; r <= 8; ++r) {
            leer += s.feld(c, r) == 0 ? 1 : 0;
        }
    }
    if (leer != 1) {
        melden("deal with " + std::to_string(leer) + " empty cells");
    }
    if (s.spalte < 2 || s.spalte > 8 || s.zeile < 1 || s.zeile > 8 ||
        s.feld(s.spalte - 1, s.zeile) != 0 || s.feld(s.spalte, s.zeile) == 0) {
        melden("deal: pointer " + zelle(s.spalte, s.zeile) + " not right of the empty cell");
    }
    if (s.am_zug != erwartet_am_zug) {
        melden("deal: player " + std::to_string(s.am_zug) + " opens, expected " +
               std::to_string(erwartet_am_zug));
    }
    if (s.punkte1 != 0 || s.punkte2 != 0 || s.sperre != 0) {
        melden("deal: scores or sperre not 0");
    }
}

void InvariantChecker::bereich_pruefen(const GameState& s) {
    for (int c = 1; c <= 8; ++c) {
        for (int r = 1; r <= 8; ++r) {
            if (s.feld(c, r) < -11 || s.feld(c, r) > 11) {
                melden("value " + std::to_string(s.feld(c, r)) + " at " + zelle(c, r));
            }
        }
    }
    if (s.spalte < 1 || s.spalte > 8 || s.zeile < 1 || s.zeile > 8) {
        melden("pointer outside the board: " + zelle(s.spalte, s.zeile));
    }
    if (s.am_zug != 1 && s.am_zug != 2) {
        melden("am_zug " + std::to_string(s.am_zug));
    }
    if (s.level < 1) {
        melden("level " + std::to_string(s.level));
    }
    if (s.spiel != 1 + s.gewonnen + s.verloren + zaehler_.unentschieden) {
        melden("spiel " + std::to_string(s.spiel) + " is not 1 + won + lost + ties");
    }
}

void InvariantChecker::pruefen(Schritt art, const GameState& vorher, const GameState& nachher,
                               const Effects& effekte, bool ende) {
    ++zaehler_.schritte;
    const int nehmer = art == Schritt::computer ? 2 : vorher.am_zug;

    // The taken cell: on the board if the game goes on, else from the effects before the deal.
    std::optional<Genommen> genommen;
    const auto deal = std::find_if(effekte.begin(), effekte.end(), [](const Effect& e) {
        return std::holds_alternative<BoardDealt>(e);
    });
    if (ende != (deal != effekte.end())) {
        melden(ende ? "game ended without a new deal" : "board dealt without a game end");
    }
    if (!ende) {
        for (int c = 1; c <= 8; ++c) {
            for (int r = 1; r <= 8; ++r) {
                if (vorher.feld(c, r) == nachher.feld(c, r)) {
                    continue;
                }
                if (genommen || nachher.feld(c, r) != 0) {
                    melden("cell " + zelle(c, r) + " changed without a take");
                }
                genommen = Genommen{c, r, vorher.feld(c, r)};
            }
        }
    } else {
        for (auto it = effekte.begin(); it != deal; ++it) {
            if (const auto* bild = std::get_if<CellPicture>(&*it)) {
                if (genommen || bild->bild != "leer") {
                    melden("unexpected picture effect before the deal");
                }
                genommen =
                    Genommen{bild->spalte, bild->zeile, vorher.feld(bild->spalte, bild->zeile)};
            }
        }
        if (!genommen || genommen->wert == 0) {
            melden("game ended without a take");
            genommen.reset();
        }
    }

    if (genommen) {
        ++zaehler_.steine;
        if (art == Schritt::computer) {
            ++zaehler_.computer_steine;
            if (genommen->c != vorher.spalte || genommen->r != hoechster_stein(vorher)) {
                melden("computer took " + zelle(genommen->c, genommen->r) +
                       ", not the highest topmost stone of its column");
            }
        } else if (nehmer == 1 ? genommen->r != vorher.zeile : genommen->c != vorher.spalte) {
            melden("take " + zelle(genommen->c, genommen->r) + " off the mover's line");
        }
        summe_[nehmer] += genommen->wert;
        farbe_[nehmer] = punkte_farbe(summe_[nehmer]);
        // The end test on the board as it was right after the take.
        GameState nach_take = vorher;
        nach_take.feld(genommen->c, genommen->r) = 0;
        const bool leer =
            nehmer == 2 ? zeile_leer(nach_take, genommen->r) : spalte_leer(nach_take, genommen->c);
        if (leer != ende) {
            melden(std::string("end test wrong after take at ") + zelle(genommen->c, genommen->r));
        }
    } else if (art == Schritt::computer) {
        melden("computer took nothing");
    }

    if (ende) {
        // The last score label text before the deal shows the final score of the taker.
        const Label label = nehmer == 1 ? Label::txt_punkte1 : Label::txt_punkte2;
        for (auto it = effekte.begin(); it != deal; ++it) {
            if (const auto* text = std::get_if<LabelText>(&*it);
                text && text->label == label && text->text != std::to_string(summe_[nehmer])) {
                melden("final score shown " + text->text + ", stones taken sum to " +
                       std::to_string(summe_[nehmer]));
            }
        }
        ++zaehler_.spiele;
        zaehler_.computer_spielende += art == Schritt::computer ? 1 : 0;
        GameState erwartet = vorher;
        if (summe_[1] > summe_[2]) {
            ++erwartet.level;
            ++erwartet.gewonnen;
        } else if (summe_[1] < summe_[2]) {
            erwartet.level = std::max(1, erwartet.level - 1);
            ++erwartet.verloren;
        } else {
            ++zaehler_.unentschieden;
        }
        ++erwartet.spiel;
        if (nachher.level != erwartet.level || nachher.gewonnen != erwartet.gewonnen ||
            nachher.verloren != erwartet.verloren || nachher.spiel != erwartet.spiel) {
            melden("series counters wrong after a game " + std::to_string(summe_[1]) + ":" +
                   std::to_string(summe_[2]));
        }
        zaehler_.hoechstes_level = std::max(zaehler_.hoechstes_level, nachher.level);
        summe_[1] = summe_[2] = 0;
        deal_pruefen(nachher, anderer(nehmer));
    } else {
        if (nachher.punkte1 != summe_[1] || nachher.punkte2 != summe_[2]) {
            melden("scores " + std::to_string(nachher.punkte1) + ":" +
                   std::to_string(nachher.punkte2) + " but stones taken sum to " +
                   std::to_string(summe_[1]) + ":" + std::to_string(summe_[2]));
        }
        const int erwartet_am_zug = genommen ? anderer(nehmer) : vorher.am_zug;
        if (nachher.am_zug != erwartet_am_zug) {
            melden("player " + std::to_string(nachher.am_zug) + " to move, expected " +
                   std::to_string(erwartet_am_zug));
        }
        if (art == Schritt::computer) {
            if (nachher.sperre != vorher.sperre || nachher.spalte != vorher.spalte) {
                melden("computer changed sperre or the column");
            }
        } else if (nachher.sperre != vorher.sperre) {
            if (nachher.sperre != kSperreNachZug) {
                melden("sperre " + std::to_string(nachher.sperre) + " after a move or take");
            }
            if (!genommen && vorher.sperre > 0) {
                melden("pointer moved during the cool-down");
            }
        }
        if (art == Schritt::regelschritt) {
            const bool gezogen = nachher.spalte != vorher.spalte || nachher.zeile != vorher.zeile;
            if (gezogen) {
                ++zaehler_.zuege;
                if (vorher.am_zug == 1 ? nachher.zeile != vorher.zeile
                                       : nachher.spalte != vorher.spalte) {
                    melden("pointer left the mover's line");
                }
                if (vorher.feld(nachher.spalte, nachher.zeile) == 0) {
                    melden("move landed on an empty cell " + zelle(nachher.spalte, nachher.zeile));
                }
            }
        }
    }

    bereich_pruefen(nachher);
    if (nachher.anzahl_spieler != vorher.anzahl_spieler) {
        melden("anzahl_spieler changed");
    }
    anzeige_.anwenden(effekte);
    if (const std::string abw = anzeige_.abweichung(nachher); !abw.empty()) {
        melden("screen: " + abw);
    }
    for (const int spieler : {1, 2}) {
        const Label label = spieler == 1 ? Label::txt_punkte1 : Label::txt_punkte2;
        if (anzeige_.label(label).colour != farbe_[spieler]) {
            melden("score label " + std::to_string(spieler) + " in the wrong colour");
        }
    }
}

void geprueft_takten(GameState& state, const Input& input, RandomSource& zufall, Effects& effekte,
                     InvariantChecker& pruefer) {
    abkuehlen(state);
    GameState vorher = state;
    effekte.clear();
    const bool ende = regelschritt(state, input, zufall, effekte);
    pruefer.pruefen(Schritt::regelschritt, vorher, state, effekte, ende);
    if (!ende && state.anzahl_spieler == 1 && state.am_zug == 2) {
        vorher = state;
        effekte.clear();
        const bool computer_ende = Computerspieler(state, zufall, effekte);
        pruefer.pruefen(Schritt::computer, vorher, state, effekte, computer_ende);
    }
}

} // namespace tessarin::rules::testing

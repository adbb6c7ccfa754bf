#include "game/spoken.h"

#include <optional>
#include <type_traits>
#include <variant>

namespace tessarin::game {
namespace {

using rules::GameState;

std::string name_of(int player, const SpokenNames& names) {
    const std::string& name = player == 1 ? names.first : names.second;
    return name.empty() ? "Player " + std::to_string(player) : name;
}

std::string cell_words(int c, int r) {
    return "row " + std::to_string(r) + ", column " + std::to_string(c);
}

std::string score_words(int punkte) {
    return punkte == 0 ? "0" : value_words(punkte);
}

std::string scores_of(int punkte1, int punkte2, const SpokenNames& names) {
    return name_of(1, names) + " " + score_words(punkte1) + ", " + name_of(2, names) + " " +
           score_words(punkte2);
}

struct Cell {
    int c = 0;
    int r = 0;
};

// The cell a take emptied: the one stone gone from the board, or, when the take ended the game
// and the board was dealt anew, the cell the rules emptied before the deal (without the
// rules' effects, as from a server: the pointer's cell, where every take is made).
std::optional<Cell> taken_cell(const GameState& before, const GameState& after,
                               const rules::Effects& effects) {
    if (before.spiel == after.spiel) {
        // One stone gone and every other cell as it was; a board shown anew (the first one a
        // server sends) is no take.
        std::optional<Cell> taken;
        for (int c = 1; c <= rules::kBrettGroesse; ++c) {
            for (int r = 1; r <= rules::kBrettGroesse; ++r) {
                if (before.feld(c, r) == after.feld(c, r)) {
                    continue;
                }
                if (taken || after.feld(c, r) != 0) {
                    return std::nullopt;
                }
                taken = Cell{c, r};
            }
        }
        return taken;
    }
    for (const rules::Effect& effect : effects) {
        if (std::holds_alternative<rules::BoardDealt>(effect)) {
            break;
        }
        if (const auto* picture = std::get_if<rules::CellPicture>(&effect)) {
            if (picture->bild == rules::bild_name(0)) {
                return Cell{picture->spalte, picture->zeile};
            }
        }
    }
    if (before.feld(before.spalte, before.zeile) == 0) {
        return std::nullopt; // the last take was shown, and told, before the deal
    }
    return Cell{before.spalte, before.zeile};
}

std::string series_words(const GameState& s) {
    return "Level " + std::to_string(s.level) + ", won " + std::to_string(s.gewonnen) + ", lost " +
           std::to_string(s.verloren) + ".";
}

} // namespace

std::string value_words(int wert) {
    if (wert == 0) {
        return "empty";
    }
    return (wert < 0 ? "minus " : "plus ") + std::to_string(wert < 0 ? -wert : wert);
}

std::string where_text(const GameState& s, const SpokenNames& names) {
    const std::string line =
        s.am_zug == 1 ? "row " + std::to_string(s.zeile) : "column " + std::to_string(s.spalte);
    return name_of(s.am_zug, names) + " to move along " + line + ". Pointer on " +
           cell_words(s.spalte, s.zeile) + ": " + value_words(s.feld(s.spalte, s.zeile)) + ".";
}

std::string line_text(const GameState& s) {
    const bool row = s.am_zug == 1;
    std::string text = row ? "Row " + std::to_string(s.zeile) + ", column 1 to 8: "
                           : "Column " + std::to_string(s.spalte) + ", row 1 to 8: ";
    for (int i = 1; i <= rules::kBrettGroesse; ++i) {
        const int c = row ? i : s.spalte;
        const int r = row ? s.zeile : i;
        text += value_words(s.feld(c, r));
        if (c == s.spalte && r == s.zeile) {
            text += " (pointer)";
        }
        text += i < rules::kBrettGroesse ? ", " : ".";
    }
    return text;
}

std::string scores_text(const GameState& s, const SpokenNames& names) {
    return "Scores: " + scores_of(s.punkte1, s.punkte2, names) + ".";
}

std::string series_text(const GameState& s) {
    return "Game " + std::to_string(s.spiel) + ". " + series_words(s);
}

std::string said_after(const GameState& before, const GameState& after,
                       const rules::Effects& effects, const SpokenNames& names) {
    const bool ended = before.spiel != after.spiel;
    const std::optional<Cell> taken = taken_cell(before, after, effects);
    const int taker = before.am_zug;
    const int wert = taken ? before.feld(taken->c, taken->r) : 0;
    std::string text = taken ? name_of(taker, names) + " takes " + value_words(wert) + " at " +
                                   cell_words(taken->c, taken->r) + ". "
                             : std::string();
    if (ended) {
        const int punkte1 = before.punkte1 + (taker == 1 ? wert : 0);
        const int punkte2 = before.punkte2 + (taker == 2 ? wert : 0);
        text += "Game " + std::to_string(before.spiel) +
                " over: " + scores_of(punkte1, punkte2, names) + ". ";
        text += punkte1 == punkte2 ? std::string("A draw. ")
                                   : name_of(punkte1 > punkte2 ? 1 : 2, names) + " wins. ";
        return text + series_words(after) + " Game " + std::to_string(after.spiel) + " dealt. " +
               where_text(after, names);
    }
    if (taken) {
        return text + scores_text(after, names) + " " + where_text(after, names);
    }
    if (before.wert != after.wert) {
        return "The board as dealt: " + where_text(after, names); // from a server, all at once
    }
    if (before.spalte != after.spalte || before.zeile != after.zeile) {
        return "Pointer on " + cell_words(after.spalte, after.zeile) + ": " +
               value_words(after.feld(after.spalte, after.zeile)) + ".";
    }
    if (before.am_zug != after.am_zug) {
        return where_text(after, names);
    }
    return {};
}

} // namespace tessarin::game

#include "tests/rules/support/board_text.h"

#include <sstream>
#include <stdexcept>

namespace tessarin::rules::testing {

namespace {

int zelle_lesen(std::string token, bool& zeiger) {
    zeiger = token.size() >= 2 && token.front() == '[' && token.back() == ']';
    if (zeiger) {
        token = token.substr(1, token.size() - 2);
    }
    if (token == ".") {
        return 0;
    }
    std::size_t gelesen = 0;
    const int wert = std::stoi(token, &gelesen);
    if (gelesen != token.size() || wert < -11 || wert > 11 || wert == 0) {
        throw std::invalid_argument("bad cell '" + token + "'");
    }
    return wert;
}

} // namespace

GameState brett(const BrettText& zeilen) {
    GameState state;
    bool zeiger_gesetzt = false;
    for (int r = 1; r <= 8; ++r) {
        std::istringstream zeile{std::string(zeilen[static_cast<std::size_t>(r - 1)])};
        std::string token;
        int c = 0;
        while (zeile >> token) {
            if (++c > 8) {
                throw std::invalid_argument("more than 8 cells in row " + std::to_string(r));
            }
            bool zeiger = false;
            state.feld(c, r) = zelle_lesen(token, zeiger);
            if (zeiger) {
                if (zeiger_gesetzt) {
                    throw std::invalid_argument("two pointers on the board");
                }
                zeiger_gesetzt = true;
                state.spalte = c;
                state.zeile = r;
            }
        }
        if (c != 8) {
            throw std::invalid_argument("row " + std::to_string(r) + " has not 8 cells");
        }
    }
    return state;
}

std::string als_text(const GameState& state) {
    std::string text;
    for (int r = 1; r <= 8; ++r) {
        for (int c = 1; c <= 8; ++c) {
            const int v = state.feld(c, r);
            std::string zelle = v == 0 ? "." : std::to_string(v);
            if (c == state.spalte && r == state.zeile) {
                zelle = "[" + zelle + "]";
            }
            text += std::string(zelle.size() < 5 ? 5 - zelle.size() : 0, ' ') + zelle;
        }
        text += '\n';
    }
    return text;
}

std::string als_text(const BrettText& zeilen) {
    return als_text(brett(zeilen));
}

} // namespace tessarin::rules::testing

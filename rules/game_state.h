#pragma once

// The state of one running Tessarin program: the board, the pointer, whose turn it is, the
// scores of the current game and the series counters. Plain data, owned by whoever runs the
// game (the game screen); the rules functions take it by reference.

#include <array>
#include <cstdint>

namespace tessarin::rules {

inline constexpr int kBrettGroesse = 8;   // columns and rows are numbered 1..8
inline constexpr int kSperreNachZug = 15; // cool-down in ticks after a move or a take

struct GameState {
    // Stone values, wert[column - 1][row - 1]: -11..-1 and 1..11, 0 marks an empty cell.
    // Use feld(c, r) to address a cell by its 1-based column and row.
    std::array<std::array<std::int32_t, kBrettGroesse>, kBrettGroesse> wert{};

    std::int32_t spalte = 1;         // pointer column, 1..8
    std::int32_t zeile = 1;          // pointer row, 1..8
    std::int32_t am_zug = 1;         // player to move, 1 or 2
    std::int32_t punkte1 = 0;        // score of player 1 in the current game
    std::int32_t punkte2 = 0;        // score of player 2 in the current game
    std::int32_t sperre = 0;         // input cool-down; moves are allowed while it is <= 0
    std::int32_t anzahl_spieler = 0; // 0 until the start menu hands it over, then 1 or 2
    std::int32_t level = 1;          // series counter, never below 1
    std::int32_t spiel = 1;          // number of the game being played, from 1
    std::int32_t gewonnen = 0;       // games won by player 1
    std::int32_t verloren = 0;       // games lost by player 1
    // Set when a game ends: button 1 takes nothing until it has been released once, so that
    // the press that ended a game cannot take a stone of the next one for the other player.
    bool knopf_loslassen = false;

    std::int32_t& feld(int c, int r) {
        return wert[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(r - 1)];
    }
    std::int32_t feld(int c, int r) const {
        return wert[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(r - 1)];
    }

    bool operator==(const GameState&) const = default;
};

// The logical input states held in the current tick. They are levels: a state counts in
// every tick in which it is held.
struct Input {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    bool button1 = false;
};

} // namespace tessarin::rules

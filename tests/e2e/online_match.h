// One online game of two real programs, each in its own X server, through a real
// tessarin-server on 127.0.0.1 (the Linux programs, or the Windows program under Wine on one
// side): the inviter's link from its standard output, the names typed on each side, moves on
// each side seen on the other, the same scores, and the close mark on one side told on the
// other.
#pragma once

#include "tests/e2e/program.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tessarin::e2e {

struct OnlineSide {
    // How the side's program is started; the match adds --online or --join.
    ProgramOptions options;
    // How long its game screen may take to show, and the program to end after the close mark.
    std::chrono::milliseconds start_deadline = 10000ms;
    std::chrono::milliseconds close_deadline = 5000ms;
};

// The rest of the line after `key` in the program's standard output, once it is there.
std::optional<std::string> printed(Program& program, const std::string& key);
ProgramOptions with_args(ProgramOptions options, std::vector<std::string> args);
// Once the names screen shows, a name typed into it and taken.
void enter_name(const XServer& x, const WindowGeometry& game, const std::string& name);
// Whether the screen comes to show `board` (the pointer and the empty cells).
bool same_board(const XServer& x, const WindowGeometry& game, const Board& board);
// The names, scores and series counters along the right edge.
Image side_labels(const XServer& x, const WindowGeometry& game);
// How many pixels of two screens' side labels differ where they show something else: in the
// score boxes only where one shows a digit and the other not, since a score of 0 keeps the
// colour of the score before it, which a program started again into its seat cannot know.
int side_labels_differ(const Image& a, const Image& b);
// Whether the game screen shows the notice of a lost line over the board.
bool shows_line_notice(const Image& screen, const WindowGeometry& game);

// Plays the match with GoogleTest's assertions; prints how long a step takes from the key to
// each screen, and keeps the screens under the tests' output folder (`name`).
void play_online_match(OnlineSide inviter, OnlineSide friend_side, const std::string& name);

} // namespace tessarin::e2e

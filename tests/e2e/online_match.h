// One online game of two real programs, each in its own X server, through a real
// tessarin-server on 127.0.0.1 (the Linux programs, or the Windows program under Wine on one
// side): the inviter's link from its standard output, the names typed on each side, moves on
// each side seen on the other, the same scores, and the close mark on one side told on the
// other.
#pragma once

#include "tests/e2e/program.h"

#include <chrono>
#include <string>

namespace tessarin::e2e {

struct OnlineSide {
    // How the side's program is started; the match adds --online or --join.
    ProgramOptions options;
    // How long its game screen may take to show, and the program to end after the close mark.
    std::chrono::milliseconds start_deadline = 10000ms;
    std::chrono::milliseconds close_deadline = 5000ms;
};

// Plays the match with GoogleTest's assertions; prints how long a step takes from the key to
// each screen, and keeps the screens under the tests' output folder (`name`).
void play_online_match(OnlineSide inviter, OnlineSide friend_side, const std::string& name);

} // namespace tessarin::e2e

#pragma once

// The words the online screens and the page say while a game is played: whose move it is and
// whose line was lost. Plain text work, the same in every build.

#include <string>

namespace tessarin::app {

// "Your move" when `to_move` (1 or 2) is `own_seat`, else "<friend>'s move"; empty while the
// player has no seat yet.
std::string whose_move(int to_move, int own_seat, const std::string& friend_name);

// The notice over the board while a line is down: the player's own ("Your connection was lost;
// reconnecting…") before the friend's ("Bo's connection was lost; waiting for Bo…"); empty
// while both lines are up.
std::string lost_line_notice(bool own_line_lost, bool friend_away, const std::string& friend_name);

} // namespace tessarin::app

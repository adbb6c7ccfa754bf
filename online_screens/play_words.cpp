/*
 * Builds the short sentences shown during a game from plain values, keeping no state between
 * calls; a friend without a name yet still gets a readable subject.
 */
#include "online_screens/play_words.h"

namespace tessarin::app {

namespace {

// Before the friend's name is known (the names screen not yet passed by them).
std::string named(const std::string& name) {
    return name.empty() ? std::string("Your friend") : name;
}

} // namespace

std::string whose_move(int to_move, int own_seat, const std::string& friend_name) {
    if (own_seat == 0) {
        return {};
    }
    return to_move == own_seat ? std::string("Your move") : named(friend_name) + "'s move";
}

std::string lost_line_notice(bool own_line_lost, bool friend_away, const std::string& friend_name) {
    if (own_line_lost) {
        return "Your connection was lost; reconnecting\u2026";
    }
    if (friend_away) {
        const std::string name = named(friend_name);
        // Without a name the sentence already opens with "Your friend's", so it ends in "them"
        // instead of saying it twice.
        return name + "'s connection was lost; waiting for " +
               (friend_name.empty() ? std::string("them") : name) + "\u2026";
    }
    return {};
}

} // namespace tessarin::app

/*
 * Checks the status texts of an online game: whose move it is, and whose connection is down.
 */
#include "online_screens/play_words.h"

#include <gtest/gtest.h>

namespace tessarin::app {
namespace {

// Equal numbers give "Your move", 1 and 2 in either order give the friend's; an empty name becomes
// "Your friend", and a 0 gives no text.
TEST(PlayWords, WhoseMoveFollowsTheTurnFromEitherSeat) {
    EXPECT_EQ(whose_move(1, 1, "Bo"), "Your move");
    EXPECT_EQ(whose_move(2, 1, "Bo"), "Bo's move");
    EXPECT_EQ(whose_move(1, 2, "Ann"), "Ann's move");
    EXPECT_EQ(whose_move(2, 2, "Ann"), "Your move");
    EXPECT_EQ(whose_move(2, 1, ""), "Your friend's move");
    EXPECT_EQ(whose_move(1, 0, "Bo"), "");
}

// The player whose line is down hears of their own; the other hears the friend's name.
TEST(PlayWords, TheLostLineIsNamed) {
    EXPECT_EQ(lost_line_notice(true, false, "Bo"), "Your connection was lost; reconnecting\u2026");
    // With both flags set, the player's own lost line wins over the friend's.
    EXPECT_EQ(lost_line_notice(true, true, "Bo"), "Your connection was lost; reconnecting\u2026");
    EXPECT_EQ(lost_line_notice(false, true, "Bo"),
              "Bo's connection was lost; waiting for Bo\u2026");
    EXPECT_EQ(lost_line_notice(false, true, ""),
              "Your friend's connection was lost; waiting for them\u2026");
    EXPECT_EQ(lost_line_notice(false, false, "Bo"), "");
}

} // namespace
} // namespace tessarin::app

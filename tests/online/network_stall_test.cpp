// A player's network stalls for half a minute (a relay the test holds, in front of a real
// tessarin-server on 127.0.0.1): the game pauses on both sides, the player's session resumes
// once the network flows again, and a move sent into the stall counts once.

#include "online/client/session.h"
#include "rules/game_state.h"
#include "tests/online/support/server_process.h"
#include "tests/online/support/session_players.h"
#include "tests/online/support/stalling_relay.h"

#include <gtest/gtest.h>

namespace tessarin::online::testing {
namespace {

using namespace std::chrono_literals;

TEST(NetworkStall, HalfAMinuteWithoutNetworkPausesTheGameThenItGoesOnWithNoMoveLostOrDoubled) {
    ServerProcess server;
    StallingRelay network(server.port());
    Player a(network.port(), std::nullopt);
    ASSERT_TRUE(waits_with_code(a));
    Player b(server.port(), Join{"", a.session.code()});
    ASSERT_TRUE(named(a, b));
    ASSERT_TRUE(moved(a, {{.right = true}, {.button1 = true}}, a, b, 2));
    ASSERT_TRUE(moved(b, {{.down = true}, {.button1 = true}}, a, b, 4));

    // The inviter's step goes out just as the network stalls: it is held there.
    network.stall();
    for (int frame = 0; frame < rules::kSperreNachZug; ++frame) {
        a.session.steer({});
    }
    press(a.session, {.right = true});
    ASSERT_NE(a.session.game().shown(), a.session.game().confirmed()) << "the step was not sent";

    // For 30 s nothing passes: the inviter's session finds its line silent and tries again;
    // the server finds the line silent and tells the friend, whose game waits.
    const auto stalled_until = now() + 30s;
    bool a_reconnected = false;
    bool b_told = false;
    ASSERT_TRUE(pump(
        {&a, &b},
        [&] {
            a_reconnected = a_reconnected || a.session.reconnecting();
            b_told = b_told || b.session.friend_away();
            return now() >= stalled_until;
        },
        40s));
    EXPECT_TRUE(a_reconnected) << "the inviter's session did not notice the silent line";
    EXPECT_TRUE(b_told) << "the friend was not told that the inviter's line is gone";
    EXPECT_EQ(a.session.stage(), Stage::playing) << a.session.message();
    EXPECT_EQ(b.session.game().number(), 4) << "a move passed the stalled network";

    // The network flows again: the inviter resumes, and the step held in the stall counts once
    // (sent again on the new line; the old line's copy reaches a server that has closed it).
    network.flow();
    ASSERT_TRUE(pump(
        {&a, &b},
        [&] {
            return !a.session.reconnecting() && !b.session.friend_away() &&
                   a.session.game().number() >= 5 && agree(a, b);
        },
        20s))
        << "the inviter did not resume: " << a.session.message();
    EXPECT_EQ(a.session.game().number(), 5) << "the step sent into the stall was lost or doubled";
    EXPECT_EQ(a.session.game().confirmed(), b.session.game().confirmed());
    ASSERT_TRUE(moved(a, {{.button1 = true}}, a, b, 6)) << "after the resume";
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace tessarin::online::testing

// Two game sessions against a real tessarin-server on 127.0.0.1: invite by code, names, moves
// from keys, a cut line resumed while the other side sees the friend away, and leaving.

#include "online/client/session.h"
#include "tests/online/support/server_process.h"
#include "tests/online/support/session_players.h"

#include <gtest/gtest.h>

namespace tessarin::online::testing {
namespace {

TEST(SessionServer, TwoSessionsPlayResumeACutLineAndLeave) {
    ServerProcess server;
    Player a(server.port(), std::nullopt);
    ASSERT_TRUE(waits_with_code(a));
    Player b(server.port(), Join{"", a.session.code()});
    ASSERT_TRUE(named(a, b));

    // Player 1 steers and takes with keys; player 2 sees each move.
    ASSERT_TRUE(moved(a, {{.right = true}, {.button1 = true}}, a, b, 2));
    ASSERT_EQ(b.session.game().shown().am_zug, 2);

    // The friend's line is cut: the inviter sees the friend away; the friend comes back on a
    // new line with the seat's resume token, and the game goes on from where it was.
    const rules::GameState before = b.session.game().confirmed();
    b.lines.back()->drop();
    ASSERT_TRUE(pump({&a}, [&] { return a.session.friend_away(); }));
    b.session.poll(now());
    EXPECT_TRUE(b.session.reconnecting());
    ASSERT_TRUE(pump({&a, &b}, [&] {
        return !b.session.reconnecting() && !a.session.friend_away() &&
               a.session.game().room().phase == RoomPhase::playing;
    })) << "the friend did not come back";
    EXPECT_EQ(b.lines.size(), 2u);
    EXPECT_EQ(b.session.game().confirmed(), before);
    ASSERT_TRUE(moved(b, {{.down = true}}, a, b, 3)) << "after the resume";

    // The inviter leaves: the friend is told and may invite anew. The friend may hear of it
    // before the inviter's own line has finished closing: both are waited for.
    a.session.leave();
    ASSERT_TRUE(pump({&a, &b}, [&] { return b.session.stage() == Stage::left; }));
    EXPECT_TRUE(pump({&a}, [&] { return a.session.line_closed(); }))
        << "the inviter's line did not close after leaving";
    b.session.new_invite(now());
    ASSERT_TRUE(pump({&b}, [&] { return b.session.stage() == Stage::waiting; }));
    EXPECT_EQ(b.session.player(), 1);
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace tessarin::online::testing

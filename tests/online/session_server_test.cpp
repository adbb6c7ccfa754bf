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
    ASSERT_TRUE(pump({&a}, [&] { return a.session.stage() == Stage::waiting; }))
        << a.session.message();
    Player b(server.port(), Join{"", a.session.code()});
    ASSERT_TRUE(pump({&a, &b}, [&] {
        return a.session.stage() == Stage::names && b.session.stage() == Stage::names;
    })) << b.session.message();

    ASSERT_TRUE(a.session.set_name("Ann"));
    ASSERT_TRUE(b.session.set_name("Bo"));
    ASSERT_TRUE(pump({&a, &b}, [&] {
        return a.session.friend_name() == "Bo" && b.session.friend_name() == "Ann";
    }));

    // Player 1 steers and takes with keys; player 2 sees each move.
    press(a.session, {.right = true});
    press(a.session, {.button1 = true});
    ASSERT_TRUE(pump({&a, &b}, [&] { return a.session.game().number() == 2 && agree(a, b); }))
        << "the inviter's step and take did not reach both";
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
    press(b.session, {.down = true});
    ASSERT_TRUE(pump({&a, &b}, [&] { return a.session.game().number() == 3 && agree(a, b); }))
        << "the friend's move after the resume did not reach both";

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

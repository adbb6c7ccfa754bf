// Two scripted players play a whole game through a server that is already running on
// 127.0.0.1, at the port TESSARIN_SERVER_PORT names: the installed package's server, started
// by scripts/test-server-install.sh as its service would be (not run by ctest).

#include "tests/online/support/scripted_player.h"
#include "tests/online/support/two_players.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace tessarin::online::testing {
namespace {

TEST(InstalledServer, TwoPlayersPlayAGameThroughIt) {
    const char* port = std::getenv("TESSARIN_SERVER_PORT");
    ASSERT_NE(port, nullptr) << "TESSARIN_SERVER_PORT names the running server's port";
    const auto at = static_cast<std::uint16_t>(std::stoi(port));
    ScriptedPlayer a(at);
    ScriptedPlayer b(at);
    TwoPlayers table;
    table.seat(a, b);
    ASSERT_FALSE(HasFatalFailure());
    while (a.game.confirmed().spiel < 2) {
        table.play_one(a, b);
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_EQ(a.game.confirmed(), b.game.confirmed());
    EXPECT_EQ(a.game.confirmed().gewonnen + a.game.confirmed().verloren, 1) << "one game ended";
}

} // namespace
} // namespace tessarin::online::testing

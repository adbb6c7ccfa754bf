// The Windows program as shipped, under Wine in a private X server, plays one online game
// against the Linux program through tessarin-server on 127.0.0.1 (online_match.h): once
// inviting, once joining.

#include "tests/e2e/online_match.h"

#include <gtest/gtest.h>

namespace tessarin::e2e {
namespace {

OnlineSide windows_side() {
    OnlineSide side;
    side.options.runner = {"bash", TESSARIN_WINE_RUN};
    // Wine starts slower, and its program takes longer to go.
    side.start_deadline = 30000ms;
    side.close_deadline = 10000ms;
    return side;
}

OnlineSide linux_side() {
    OnlineSide side;
    side.options.binary = TESSARIN_LINUX_PROGRAM;
    return side;
}

TEST(WindowsOnline, TheWindowsProgramInvitesTheLinuxProgram) {
    play_online_match(windows_side(), linux_side(), "windows-invites");
}

TEST(WindowsOnline, TheLinuxProgramInvitesTheWindowsProgram) {
    play_online_match(linux_side(), windows_side(), "windows-joins");
}

} // namespace
} // namespace tessarin::e2e

// A desktop program that ended without leaving (killed mid-game, as a crash or a power cut
// ends it) and is started again with the same invite goes back into its seat: the friend's
// program and the server keep the game, the friend sees the lost line's notice and then the
// game again, and both play on. The seat's token lies in the user's state folder, readable by
// the user alone, and is never printed.

#include "tests/e2e/online_match.h"
#include "tests/online/support/server_process.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace tessarin::e2e {
namespace {

namespace fs = std::filesystem;

// The resume token a kept seat's file holds ("resume=..." line), empty when none.
std::string kept_token(const fs::path& file) {
    const std::string text = read_text(file);
    const std::size_t at = text.find("\nresume=");
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t from = at + 8;
    return text.substr(from, text.find('\n', from) - from);
}

unsigned mode_of(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

ProgramOptions in_state(const fs::path& state, std::vector<std::string> args) {
    ProgramOptions options;
    options.env["XDG_STATE_HOME"] = state.string();
    return with_args(options, std::move(args));
}

// Both screens agree on the board and on the names, scores and counters; when not, both
// screens are kept under the tests' output folder.
void expect_same_game(const XServer& xa, const WindowGeometry& a, const XServer& xb,
                      const WindowGeometry& b, const char* when) {
    const auto board = settled_board(xa, a);
    ASSERT_TRUE(board && board->pointer_c != 0) << "no board " << when;
    const bool boards = same_board(xb, b, *board);
    const bool labels =
        wait_until([&] { return side_labels_differ(side_labels(xa, a), side_labels(xb, b)) == 0; });
    if (!boards || !labels) {
        const fs::path shots = Program::scratch_dir("restart-differ");
        xa.save_png((shots / "a.png").string());
        xb.save_png((shots / "b.png").string());
        ADD_FAILURE() << (boards ? "the names or scores differ " : "the boards differ ") << when
                      << " (screens in " << shots << ")";
    }
}

// The player to move steps once and takes; the other screen follows.
void play_a_turn(const XServer& x, const WindowGeometry& game, const std::string& key,
                 const XServer& other, const WindowGeometry& other_game, const char* who) {
    ASSERT_TRUE(step_pointer(x, game, key)) << who << "'s pointer did not move";
    const auto taken = take_stone(x, game);
    ASSERT_TRUE(taken) << who << " could not take";
    EXPECT_TRUE(same_board(other, other_game, *taken))
        << "the other screen missed " << who << "'s turn";
}

TEST(OnlineRestart, AKilledProgramStartedAgainWithTheSameInviteGoesBackIntoItsSeat) {
    online::testing::ServerProcess server;
    const std::string address = "127.0.0.1:" + std::to_string(server.port());
    const fs::path state_a = Program::scratch_dir("restart-state-inviter");
    const fs::path state_b = Program::scratch_dir("restart-state-friend");
    XServer xa;
    XServer xb;

    auto inviter = std::make_unique<Program>(&xa, in_state(state_a, {"--online", address}));
    auto game_a = wait_for_window(xa, kGameW, kGameH, 30000ms);
    ASSERT_TRUE(game_a) << inviter->stderr_text();
    const auto link = printed(*inviter, "Invite link: ");
    ASSERT_TRUE(link) << inviter->stderr_text();
    auto friend_ = std::make_unique<Program>(&xb, in_state(state_b, {"--join", *link}));
    auto game_b = wait_for_window(xb, kGameW, kGameH, 30000ms);
    ASSERT_TRUE(game_b) << friend_->stderr_text();
    enter_name(xb, *game_b, "Bo");
    enter_name(xa, *game_a, "Ann");
    ASSERT_TRUE(wait_until([&] {
        const auto board = settled_board(xa, *game_a);
        return board && board->pointer_c != 0;
    })) << "the inviter's board did not show";
    play_a_turn(xa, *game_a, "Right", xb, *game_b, "the inviter");
    play_a_turn(xb, *game_b, "Down", xa, *game_a, "the friend");

    // Each side's seat is kept in its own state folder, for the user alone.
    const fs::path file_a = state_a / "tessarin" / "online-seat-invited";
    const fs::path file_b = state_b / "tessarin" / "online-seat-joined";
    const std::string token_a = kept_token(file_a);
    const std::string token_b = kept_token(file_b);
    ASSERT_FALSE(token_a.empty()) << read_text(file_a);
    ASSERT_FALSE(token_b.empty()) << read_text(file_b);
    EXPECT_NE(token_a, token_b);
    EXPECT_EQ(mode_of(state_b / "tessarin"), 0700u);
    EXPECT_EQ(mode_of(file_b), 0600u);

    struct Restart {
        const char* who;
        std::unique_ptr<Program>& program;
        XServer& x;
        std::optional<WindowGeometry>& game;
        ProgramOptions options;
        std::string key;
    };
    Restart restarts[] = {
        {"the friend", friend_, xb, game_b, in_state(state_b, {"--join", *link}), "Up"},
        {"the inviter", inviter, xa, game_a, in_state(state_a, {"--online", address}), "Left"},
    };
    for (Restart& r : restarts) {
        SCOPED_TRACE(r.who);
        XServer& other_x = &r.x == &xa ? xb : xa;
        const WindowGeometry other_game = &r.x == &xa ? *game_b : *game_a;
        const std::string printed_before =
            read_text(r.program->dir() / "stdout.txt") + r.program->stderr_text();
        r.program->process().kill_now();
        EXPECT_TRUE(
            wait_until([&] { return shows_line_notice(other_x.grab(), other_game); }, 30000ms))
            << "the other screen does not tell of the lost line";

        r.program = std::make_unique<Program>(&r.x, r.options);
        r.game = wait_for_window(r.x, kGameW, kGameH, 30000ms);
        ASSERT_TRUE(r.game) << r.program->stderr_text();
        // The other screen's notice goes once the seat is back (its board lies under it until
        // then); straight back into the game: no names screen, the same board, names and
        // scores.
        ASSERT_TRUE(
            wait_until([&] { return !shows_line_notice(other_x.grab(), other_game); }, 30000ms))
            << "the other screen still tells of the lost line";
        expect_same_game(other_x, other_game, r.x, *r.game, "after the restart");

        // The next move of each shows on both: the inviter moves first (the friend was killed
        // after the own turn), then the friend.
        if (&r.x == &xb) {
            play_a_turn(other_x, other_game, "Right", r.x, *r.game, "the inviter");
            play_a_turn(r.x, *r.game, r.key, other_x, other_game, r.who);
        } else {
            play_a_turn(r.x, *r.game, r.key, other_x, other_game, r.who);
            play_a_turn(other_x, other_game, "Down", r.x, *r.game, "the friend");
        }
        const std::string out =
            printed_before + read_text(r.program->dir() / "stdout.txt") + r.program->stderr_text();
        EXPECT_EQ(out.find(token_a), std::string::npos) << "a resume token was printed";
        EXPECT_EQ(out.find(token_b), std::string::npos) << "a resume token was printed";
    }

    // A second program with the same invite beside the one that plays cannot take its seat.
    XServer xc;
    Program second(&xc, in_state(state_b, {"--join", *link}));
    const auto told = printed(second, "Online: ");
    ASSERT_TRUE(told) << second.stderr_text();
    EXPECT_NE(told->find("two players"), std::string::npos) << *told;
    expect_same_game(xa, *game_a, xb, *game_b, "after a second program tried the seat");

    // The close mark leaves for good: the seat is no longer kept.
    EXPECT_EQ(click_close_mark(xa, *game_a, *inviter), 0);
    EXPECT_TRUE(wait_until([&] { return kept_token(file_a).empty(); })) << read_text(file_a);
    EXPECT_TRUE(wait_until([&] { return kept_token(file_b).empty(); }))
        << "the friend keeps the seat of a game that is over";
}

} // namespace
} // namespace tessarin::e2e

#include "tests/e2e/online_match.h"

#include "tests/online/support/server_process.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace tessarin::e2e {
namespace fs = std::filesystem;

std::optional<std::string> printed(Program& program, const std::string& key) {
    std::optional<std::string> value;
    wait_until([&] {
        const std::string out = read_text(program.dir() / "stdout.txt");
        const std::size_t at = out.find(key);
        const std::size_t end = out.find('\n', at);
        if (at == std::string::npos || end == std::string::npos) {
            return false;
        }
        value = out.substr(at + key.size(), end - at - key.size());
        // A line ended by "\r\n" (Windows' C library writes them) reads the same.
        if (!value->empty() && value->back() == '\r') {
            value->pop_back();
        }
        return true;
    });
    return value;
}

ProgramOptions with_args(ProgramOptions options, std::vector<std::string> args) {
    options.args.insert(options.args.end(), args.begin(), args.end());
    return options;
}

// Once the names screen shows (its green field, the default name selected at its left).
void enter_name(const XServer& x, const WindowGeometry& game, const std::string& name) {
    ASSERT_TRUE(wait_until([&] { return shows(x.grab(), game, 490, 258, kGreen); }))
        << "no names screen";
    x.type(name);
    x.fake_key("Return", true);
    x.fake_key("Return", false);
}

bool same_board(const XServer& x, const WindowGeometry& game, const Board& board) {
    return wait_until([&] {
        const Board seen = read_board(x.grab(), game);
        return seen.pointer_c == board.pointer_c && seen.pointer_r == board.pointer_r &&
               seen.empties == board.empties;
    });
}

Image side_labels(const XServer& x, const WindowGeometry& game) {
    return x.grab(game.x + 600, game.y + 60, 200, 420);
}

int side_labels_differ(const Image& a, const Image& b) {
    // The score boxes inside their borders, in side_labels' pixels.
    const auto in_score = [](int x, int y) {
        return x >= 14 && x < 130 && ((y >= 62 && y < 98) || (y >= 202 && y < 238));
    };
    // Where a digit is, against the brightest pixel of its box (the text colour): clearly
    // (three quarters as bright) or clearly not (under a quarter); the edges between count
    // as either, as text of another colour rounds them otherwise.
    const auto brightest = [](const Image& image, int top) {
        int most = 1;
        for (int y = top; y < top + 36; ++y) {
            for (int x = 14; x < 130; ++x) {
                const Rgb p = image.at(x, y);
                most = std::max({most, int(p.r), int(p.g), int(p.b)});
            }
        }
        return most;
    };
    const int most_a[2] = {brightest(a, 62), brightest(a, 202)};
    const int most_b[2] = {brightest(b, 62), brightest(b, 202)};
    int differing = 0;
    for (int y = 0; y < a.height && y < b.height; ++y) {
        for (int x = 0; x < a.width && x < b.width; ++x) {
            const Rgb p = a.at(x, y);
            const Rgb q = b.at(x, y);
            if (!in_score(x, y)) {
                differing += p == q ? 0 : 1;
                continue;
            }
            const int box = y < 150 ? 0 : 1;
            const int lit_a = 4 * std::max({p.r, p.g, p.b});
            const int lit_b = 4 * std::max({q.r, q.g, q.b});
            const bool digit_a = lit_a >= 3 * most_a[box];
            const bool digit_b = lit_b >= 3 * most_b[box];
            const bool none_a = lit_a < most_a[box];
            const bool none_b = lit_b < most_b[box];
            differing += (digit_a && none_b) || (digit_b && none_a) ? 1 : 0;
        }
    }
    return differing;
}

// The notice is a black box over the middle of the board, where stones and the board's
// picture lie otherwise.
bool shows_line_notice(const Image& screen, const WindowGeometry& game) {
    return screen.count(game.x + 100, game.y + 280, 400, 40, Rgb{0, 0, 0}) > 400 * 40 * 3 / 4;
}

void play_online_match(OnlineSide inviter_side, OnlineSide friend_side, const std::string& name) {
    online::testing::ServerProcess server;
    const std::string address = "127.0.0.1:" + std::to_string(server.port());
    XServer xa;
    XServer xb;

    Program inviter(&xa, with_args(inviter_side.options, {"--online", address}));
    const auto game_a = wait_for_window(xa, kGameW, kGameH, inviter_side.start_deadline);
    ASSERT_TRUE(game_a) << inviter.stderr_text();
    const auto link = printed(inviter, "Invite link: ");
    ASSERT_TRUE(link) << "no invite link printed; stderr: " << inviter.stderr_text();
    EXPECT_EQ(link->rfind("http://" + address + "/#join=", 0), 0u) << *link;

    Program friend_(&xb, with_args(friend_side.options, {"--join", *link}));
    const auto game_b = wait_for_window(xb, kGameW, kGameH, friend_side.start_deadline);
    ASSERT_TRUE(game_b) << friend_.stderr_text();

    // The names screens hide the board; once both names are in, both boards show.
    enter_name(xb, *game_b, "Bo");
    enter_name(xa, *game_a, "Ann");
    std::optional<Board> a;
    ASSERT_TRUE(wait_until([&] {
        a = settled_board(xa, *game_a);
        return a && a->pointer_c != 0;
    })) << "the inviter's board did not show";
    ASSERT_TRUE(same_board(xb, *game_b, *a)) << "the two boards differ at the start";

    // Player 1 steers along the row and takes; the friend's screen follows.
    for (int turn = 0; turn < 2; ++turn) {
        a = step_pointer(xa, *game_a, "Right");
        ASSERT_TRUE(a) << "the inviter's pointer did not move (turn " << turn << ")";
        ASSERT_TRUE(same_board(xb, *game_b, *a)) << "the friend did not see the move";
        a = take_stone(xa, *game_a);
        ASSERT_TRUE(a) << "the inviter could not take (turn " << turn << ")";
        ASSERT_TRUE(same_board(xb, *game_b, *a)) << "the friend did not see the take";

        // Player 2 steers along the column and takes.
        auto b = step_pointer(xb, *game_b, turn == 0 ? "Down" : "Up");
        ASSERT_TRUE(b) << "the friend's pointer did not move (turn " << turn << ")";
        b = take_stone(xb, *game_b);
        ASSERT_TRUE(b) << "the friend could not take (turn " << turn << ")";
        ASSERT_TRUE(same_board(xa, *game_a, *b)) << "the inviter did not see the friend's take";
        a = b;
    }

    // How long a step takes from the key to the friend's screen (and to the own screen, for
    // comparison): printed, not judged. Steps to and fro along the inviter's row.
    std::vector<long> own;
    std::vector<long> friends;
    for (int step = 0; step < 10; ++step) {
        const int dc = step % 2 == 0 ? 1 : -1;
        int c = a->pointer_c;
        do {
            c = (c + dc + 7) % 8 + 1;
        } while (a->empty[c][a->pointer_r]);
        const auto start = std::chrono::steady_clock::now();
        const auto since = [&] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - start)
                .count();
        };
        xa.fake_key(dc > 0 ? "Right" : "Left", true);
        long seen_a = -1;
        long seen_b = -1;
        wait_until(
            [&] {
                if (seen_a < 0 && ring_at(xa, *game_a, c, a->pointer_r)) {
                    seen_a = since();
                }
                if (seen_b < 0 && ring_at(xb, *game_b, c, a->pointer_r)) {
                    seen_b = since();
                }
                return seen_a >= 0 && seen_b >= 0;
            },
            5000ms, 0ms);
        xa.fake_key(dc > 0 ? "Right" : "Left", false);
        ASSERT_TRUE(seen_a >= 0 && seen_b >= 0) << "step " << step << " not seen on both";
        own.push_back(seen_a);
        friends.push_back(seen_b);
        a = settled_board(xa, *game_a);
        ASSERT_TRUE(a && a->pointer_c == c)
            << "the inviter's pointer went past (step " << step << ")";
        ASSERT_TRUE(same_board(xb, *game_b, *a));
        std::this_thread::sleep_for(300ms); // the cool-down of the step (15 frames)
    }
    std::sort(own.begin(), own.end());
    std::sort(friends.begin(), friends.end());
    std::cout << name << ": key to own screen: median " << own[own.size() / 2] << " ms, slowest "
              << own.back() << " ms; key to friend's screen: median " << friends[friends.size() / 2]
              << " ms, slowest " << friends.back() << " ms\n";

    // The same names, scores and counters on both screens.
    EXPECT_TRUE(wait_until([&] {
        return side_labels(xa, *game_a).differing(side_labels(xb, *game_b), 0, 0, 200, 420) == 0;
    })) << "the screens show different names or scores";
    const fs::path shots = Program::scratch_dir(name);
    xa.save_png((shots / "inviter.png").string());
    xb.save_png((shots / "friend.png").string());

    // The close mark ends the inviter's program; the friend is told.
    EXPECT_EQ(click_close_mark(xa, *game_a, inviter, inviter_side.close_deadline), 0);
    const auto told = printed(friend_, "Online: ");
    ASSERT_TRUE(told) << "the friend was not told";
    EXPECT_NE(told->find("left"), std::string::npos) << *told;
    EXPECT_TRUE(wait_until([&] { return read_board(xb.grab(), *game_b).pointer_c == 0; }))
        << "the friend's screen still shows the board";
    xb.save_png((shots / "friend-left.png").string());
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace tessarin::e2e

#pragma once

// Game sessions (online/client/session.h) against a real server as a test drives them: a
// player whose lines are ConnectionLines kept at hand, pump() polling a group until something
// holds, key presses, and the first steps of a game that many tests take.

#include "online/client/session.h"
#include "online/protocol/game_text.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <thread>
#include <vector>

namespace tessarin::online::testing {

inline std::chrono::milliseconds now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

struct Player {
    Player(std::uint16_t port, std::optional<Join> join, std::string host = "127.0.0.1",
           Security security = Security::plain)
        : session(
              [this, port, host, security]() -> std::unique_ptr<Line> {
                  auto line = std::make_unique<ConnectionLine>(host, port, security);
                  lines.push_back(&line->connection());
                  return line;
              },
              std::move(join), now()) {}
    // Lines made so far; only the last one is alive.
    std::vector<Connection*> lines;
    Session session;
};

// Polls the players until `done` holds (true) or `timeout` has passed (false).
inline bool pump(std::initializer_list<Player*> players, const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(10'000)) {
    const auto deadline = now() + timeout;
    while (!done()) {
        if (now() > deadline) {
            return false;
        }
        for (Player* p : players) {
            p->session.poll(now());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// One frame with these keys, then one with none (a press and its release).
inline void press(Session& s, const rules::Input& keys) {
    s.steer(keys);
    s.steer({});
}

// Whether both players' games stand at the same move with the same state.
inline bool agree(const Player& a, const Player& b) {
    return a.session.game().number() == b.session.game().number() &&
           digest(a.session.game().confirmed()) == digest(b.session.game().confirmed());
}

// The inviter, once it waits with its room's code (a friend joins with Join{"", code()}).
inline ::testing::AssertionResult waits_with_code(Player& a) {
    if (pump({&a}, [&] { return a.session.stage() == Stage::waiting; })) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the inviter got no code: " << a.session.message();
}

// Inviter and friend at the names, named "Ann" and "Bo", each seeing the other's name.
inline ::testing::AssertionResult named(Player& a, Player& b) {
    if (!pump({&a, &b}, [&] {
            return a.session.stage() == Stage::names && b.session.stage() == Stage::names;
        })) {
        return ::testing::AssertionFailure()
               << "the two did not reach the names: " << a.session.message() << " / "
               << b.session.message();
    }
    if (!a.session.set_name("Ann") || !b.session.set_name("Bo")) {
        return ::testing::AssertionFailure() << "a name was refused";
    }
    if (!pump({&a, &b}, [&] {
            return a.session.friend_name() == "Bo" && b.session.friend_name() == "Ann";
        })) {
        return ::testing::AssertionFailure() << "the names did not reach the other side";
    }
    return ::testing::AssertionSuccess();
}

// `mover` presses `keys`, a frame each; then both players `a` and `b` stand at move `number`
// with the same state.
inline ::testing::AssertionResult moved(Player& mover, std::initializer_list<rules::Input> keys,
                                        Player& a, Player& b, std::int64_t number) {
    for (const rules::Input& k : keys) {
        press(mover.session, k);
    }
    if (pump({&a, &b}, [&] { return a.session.game().number() == number && agree(a, b); })) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the " << (&mover == &a ? "inviter" : "friend") << "'s move did not reach both";
}

} // namespace tessarin::online::testing

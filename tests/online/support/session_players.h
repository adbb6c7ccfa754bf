#pragma once

// Game sessions (online/client/session.h) against a real server as a test drives them: a
// player whose lines are ConnectionLines kept at hand, pump() polling a group until something
// holds, and key presses.

#include "online/client/session.h"
#include "online/protocol/game_text.h"

#include <chrono>
#include <functional>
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

} // namespace tessarin::online::testing

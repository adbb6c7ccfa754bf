#pragma once

// Two scripted players at one table: seated in one room (the first creates it, the second
// joins by its token, each at the server port given), and honest moves between them, each
// checked on both sides (same number, same state, nothing refused, no drift).

#include "online/protocol/game_text.h"
#include "server/rooms/pace.h"
#include "tests/online/support/scripted_player.h"

#include <chrono>
#include <gtest/gtest.h>

namespace tessarin::online::testing {

class TwoPlayers {
public:
    // a creates a room, b joins it by its token; both then have the game.
    void seat(ScriptedPlayer& a, ScriptedPlayer& b) {
        a.connection->send(Hello{});
        a.connection->send(Create{});
        ASSERT_TRUE(wait_until({&a}, [&] { return a.game.seated(); })) << a.connection->error();
        b.connection->send(Hello{});
        b.connection->send(Join{a.game.seat().room_token, {}});
        ASSERT_TRUE(wait_until({&a, &b}, [&] {
            return a.game.room().phase == RoomPhase::playing &&
                   b.game.room().phase == RoomPhase::playing && b.game.has_state();
        })) << b.connection->error();
    }

    // The player to move makes one move (takes a stone when the pointer is on one, else
    // steps at an honest pace), and both see the server's answer; their states agree.
    // `wait`: how long an answer may take (longer where a room changes hands).
    void play_one(ScriptedPlayer& a, ScriptedPlayer& b,
                  std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        ScriptedPlayer& mover = a.game.confirmed().am_zug == a.game.seat().player ? a : b;
        const rules::GameState& s = mover.game.confirmed();
        const bool take = s.feld(s.spalte, s.zeile) != 0;
        if (!take) {
            auto& last = mover.game.seat().player == 1 ? last_step_[0] : last_step_[1];
            const auto due = last + server::kStepInterval + std::chrono::milliseconds(5);
            wait_until({&a, &b}, [&] { return std::chrono::steady_clock::now() >= due; });
            last = std::chrono::steady_clock::now();
        }
        const Move move = take                            ? Move::take
                          : mover.game.seat().player == 1 ? Move::right
                                                          : Move::down;
        const std::int64_t before = a.game.number();
        const std::size_t refusals = a.game.refusals().size() + b.game.refusals().size();
        ASSERT_TRUE(mover.play(move));
        ASSERT_TRUE(wait_until(
            {&a, &b},
            [&] { return a.game.number() == before + 1 && b.game.number() == before + 1; }, wait))
            << "move " << before + 1 << " not answered";
        ASSERT_EQ(digest(a.game.confirmed()), digest(b.game.confirmed())) << "move " << before + 1;
        ASSERT_EQ(a.game.confirmed(), a.game.shown());
        ASSERT_EQ(a.game.drifts() + b.game.drifts(), 0);
        ASSERT_EQ(a.game.refusals().size() + b.game.refusals().size(), refusals)
            << "an honest move was refused";
    }

private:
    std::chrono::steady_clock::time_point last_step_[2]{};
};

} // namespace tessarin::online::testing

#pragma once

// Rooms whose events a test keeps (server/rooms/room.h): one dealt with its journal from the
// first event, and a random source for rooms that must never deal.

#include "server/rooms/room.h"

#include <gtest/gtest.h>
#include <vector>

namespace tessarin::online::testing {

// A room dealt from `deals` that keeps its events in `journal`, the deal included.
inline server::Room journaled_room(rules::RandomSource& deals,
                                   std::vector<server::RoomEvent>& journal, server::Outbox& out) {
    server::Room room(deals);
    room.keep_journal(&journal);
    const server::RoomEvent open = server::Room::opening(deals);
    EXPECT_EQ(room.apply(open, out), server::Applied::applied);
    journal.push_back(open);
    return room;
}

// A random source for rooms rebuilt from events, which take their deals from the events.
class NoDeals final : public rules::RandomSource {
public:
    int below(int /*n*/) override {
        ADD_FAILURE() << "a room rebuilt from events drew a random number";
        return 0;
    }
    void reseed() override {}
};

// Steps of the player to move along their line (no takes, so the turn stays), each `gap` after
// the one before from `now` on.
inline void steps(server::Room& room, int count, server::Millis& now, server::Millis gap,
                  server::Outbox& out) {
    for (int i = 0; i < count; ++i) {
        now += gap;
        const int player = room.state().am_zug;
        room.move(player,
                  online::MoveRequest{room.number() + 1,
                                      player == 1 ? online::Move::left : online::Move::up},
                  now, out);
    }
}

} // namespace tessarin::online::testing

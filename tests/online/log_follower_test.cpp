// Following the logs of an instance's rooms (server/store/log_follower.h) against a real
// redis-server on 127.0.0.1 that the test starts: the holder of two rooms writes their events;
// the follower hands on each room's events in order and each once, also those of a room it
// starts following while its read is blocked (which must wake it: the block is far longer than
// the test may wait), and none of a room it no longer follows.

#include "server/store/log_follower.h"
#include "server/store/room_log.h"
#include "tests/online/support/redis_loop.h"
#include "tests/online/support/redis_process.h"
#include "tests/online/support/room_history.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace tessarin::server::store {
namespace {

using namespace std::chrono_literals;
using online::testing::journaled_room;
using online::testing::RedisProcess;
using online::testing::steps;

// The events of a room played for a few steps.
std::vector<RoomEvent> played(std::uint32_t seed, int count) {
    rules::SeededRandom deals{seed};
    std::vector<RoomEvent> events;
    Outbox out;
    Room room = journaled_room(deals, events, out);
    room.join(out);
    Millis now{0};
    steps(room, count, now, 500ms, out);
    return events;
}

TEST(LogFollowerTest, EachRoomsEventsInOrderEachOnceAlsoOfARoomFollowedWhileBlocked) {
    RedisProcess redis;
    online::testing::RedisLoop loop;
    auto writer = loop.ready_client(redis.url());
    auto reader = loop.ready_client(redis.url());
    auto commands = loop.ready_client(redis.url());
    const RoomLogOptions lasting{"tessarin:", 10min, 15min};
    RoomLog first(*writer, "00000000000000f1", "instance-a", lasting);
    RoomLog second(*writer, "00000000000000f2", "instance-a", lasting);
    const std::vector<RoomEvent> first_events = played(1, 6);
    const std::vector<RoomEvent> second_events = played(2, 3);
    const auto write = [&](RoomLog& log, const std::vector<RoomEvent>& events, std::size_t from,
                           std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const AppendResult a = loop.await<AppendResult>(
                [&](auto done) { log.append(events[i], done); }, "an event written");
            ASSERT_EQ(a.status, AppendStatus::written) << a.error;
        }
    };
    ASSERT_TRUE(loop.await<LeaseResult>([&](auto d) { first.take_lease(d); }, "a lease").held);
    ASSERT_TRUE(loop.await<LeaseResult>([&](auto d) { second.take_lease(d); }, "a lease").held);
    write(first, first_events, 0, 4);
    write(second, second_events, 0, 2);

    std::map<std::string, std::vector<RoomEvent>> got;
    std::string error;
    LogFollower follower(
        *reader, *commands,
        [&](const std::string& room, std::vector<RoomEvent> events) {
            got[room].insert(got[room].end(), events.begin(), events.end());
        },
        [&](const std::string& why) { error = why; }, "tessarin:", 10min);
    const auto have = [&](const std::string& room, std::size_t n) {
        return loop.run_until([&] { return got[room].size() >= n || !error.empty(); },
                              std::to_string(n) + " events of room " + room);
    };

    // From the second event on: what was written, then what is written while it follows.
    follower.follow("00000000000000f1", 1);
    ASSERT_TRUE(have("00000000000000f1", 3));
    write(first, first_events, 4, first_events.size());
    ASSERT_TRUE(have("00000000000000f1", first_events.size() - 1));
    EXPECT_EQ(got["00000000000000f1"],
              (std::vector<RoomEvent>{first_events.begin() + 1, first_events.end()}));

    // Its read now blocks on the first room alone: following the second must wake it.
    follower.follow("00000000000000f2", 0);
    ASSERT_TRUE(have("00000000000000f2", 2)) << "the blocked read was not woken";
    write(second, second_events, 2, second_events.size());
    ASSERT_TRUE(have("00000000000000f2", second_events.size()));
    EXPECT_EQ(got["00000000000000f2"], second_events);

    // No longer following the second: what it gets after is the first's alone, and nothing
    // came twice.
    follower.unfollow("00000000000000f2");
    EXPECT_FALSE(follower.following("00000000000000f2"));
    RoomEvent more = first_events.back();
    more.number += 1;
    more.move.number += 1;
    write(first, {more}, 0, 1);
    RoomEvent other = second_events.back();
    other.number += 1;
    other.move.number += 1;
    write(second, {other}, 0, 1);
    ASSERT_TRUE(have("00000000000000f1", first_events.size()));
    EXPECT_EQ(got["00000000000000f1"].back(), more);
    EXPECT_EQ(got["00000000000000f2"].size(), second_events.size());
    EXPECT_EQ(got["00000000000000f1"].size(), first_events.size());
    EXPECT_TRUE(error.empty()) << error;
}

} // namespace
} // namespace tessarin::server::store

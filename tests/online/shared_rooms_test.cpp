// An instance's shared rooms (server/store/shared_rooms.h) in the test's process against a real
// redis-server on 127.0.0.1, ticked as the server ticks them: a room's keys (its entry, its
// token and its players' resume tokens) outlast it while it lives, however long its games go
// on, so that its players can still resume late in a long series.

#include "rules/random_source.h"
#include "server/store/shared_rooms.h"
#include "tests/online/support/redis_loop.h"
#include "tests/online/support/redis_process.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>

namespace tessarin::server::store {
namespace {

using namespace std::chrono_literals;

struct CountingBytes final : ByteSource {
    std::uint8_t next = 1;
    void fill(std::span<std::uint8_t> bytes) override {
        for (std::uint8_t& b : bytes) {
            b = next++;
        }
    }
};

struct Deliveries final : RoomsSink {
    void deliver(RoomId, const Outbox&, bool) override {}
    void unavailable() override { ++sent_away; }
    void send_away(SeatRef, Away) override { ++sent_away; }
    int sent_away = 0;
};

TEST(SharedRoomsKeys, ALivingRoomsKeysOutlastTheirTime) {
    online::testing::RedisProcess redis;
    online::testing::RedisLoop loop;
    rules::SeededRandom deals{3};
    CountingBytes bytes;
    SharedRoomsOptions options;
    options.keep = 3s;
    SharedRooms rooms(loop.io, parse_redis_url(redis.url()).url, deals, bytes,
                      {[](const std::string&) {}, [](const std::string&) {}}, options);
    Deliveries sink;
    rooms.set_sink(sink);
    rooms.start();
    ASSERT_TRUE(loop.run_until([&] { return rooms.ready(); }, "the rooms' connection to Redis"));
    std::optional<Seating> created;
    rooms.create([&](Seating s, const Outbox&) { created = s; });
    ASSERT_TRUE(loop.run_until([&] { return created.has_value(); }, "a room"));
    ASSERT_TRUE(created->ok());

    // Three times the keys' time, ticked as the server does (once a second).
    const auto until = std::chrono::steady_clock::now() + 3 * options.keep;
    while (std::chrono::steady_clock::now() < until) {
        rooms.tick();
        loop.run_for(200ms);
    }
    const auto client = loop.ready_client(redis.url());
    for (const std::string& key : {"tessarin:token:" + created->message.room_token,
                                   "tessarin:resume:" + created->message.resume_token}) {
        EXPECT_EQ(loop.call(*client, {"EXISTS", key}).reply.integer, 1) << key << " ran out";
    }
    EXPECT_EQ(sink.sent_away, 0);
}

} // namespace
} // namespace tessarin::server::store

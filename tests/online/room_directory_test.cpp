// Where any instance finds a room (server/store/room_directory.h), against a real
// redis-server on 127.0.0.1 that each test starts, with two instances' clients: a room entered
// by one is found by the other by its token, its code and its seats' resume tokens; codes stay
// unique; code tries are counted for all instances; the keys expire.

#include "server/store/room_directory.h"
#include "tests/online/support/redis_loop.h"
#include "tests/online/support/redis_process.h"

#include <gtest/gtest.h>
#include <string>

namespace tessarin::server::store {
namespace {

using namespace std::chrono_literals;
using online::testing::RedisProcess;

class RoomDirectoryTest : public ::testing::Test {
protected:
    Entered enter(RoomDirectory& d, const RoomEntry& e) {
        bool done = false;
        Entered result = Entered::failed;
        d.enter(e, [&](Entered r, std::string error) {
            EXPECT_TRUE(error.empty()) << error;
            result = r;
            done = true;
        });
        loop.run_until([&] { return done; }, "a room entered");
        return result;
    }
    template <typename Result, typename Call>
    Result ask(Call call, const std::string& what) {
        return loop.await<Result>(call, what);
    }
    Found token(RoomDirectory& d, const std::string& t) {
        return ask<Found>([&](auto done) { d.by_token(t, done); }, "a token looked up");
    }
    Found code(RoomDirectory& d, const std::string& c, const std::string& address) {
        return ask<Found>([&](auto done) { d.by_code(c, address, done); }, "a code looked up");
    }
    Found resume(RoomDirectory& d, const std::string& t) {
        return ask<Found>([&](auto done) { d.by_resume(t, done); }, "a resume token looked up");
    }
    EntryRead entry(RoomDirectory& d, const std::string& room) {
        return ask<EntryRead>([&](auto done) { d.entry(room, done); }, "a room's entry read");
    }
    void done_ok(const std::function<void(std::function<void(RedisResult)>)>& call) {
        const RedisResult r = ask<RedisResult>(call, "a directory change");
        EXPECT_TRUE(r.ok()) << r.message;
    }

    RedisProcess redis;
    online::testing::RedisLoop loop;
    std::unique_ptr<RedisClient> client_a = loop.ready_client(redis.url());
    std::unique_ptr<RedisClient> client_b = loop.ready_client(redis.url());
    RoomDirectory a{*client_a};
    RoomDirectory b{*client_b};
    const RoomEntry first{"000000000000001f",
                          "TOKENfirst0000000000aa",
                          "ABCDEF",
                          {"RESUMEfirst1000000000a", "RESUMEfirst2000000000a"}};
    const RoomEntry second{"000000000000002e",
                           "TOKENsecond000000000bb",
                           "ABCDEF",
                           {"RESUMEsecond100000000b", "RESUMEsecond200000000b"}};
};

TEST_F(RoomDirectoryTest, ARoomEnteredByOneInstanceIsFoundByAnother) {
    ASSERT_EQ(enter(a, first), Entered::entered);

    EXPECT_EQ(token(b, first.token).room, first.room);
    EXPECT_EQ(code(b, first.code, "127.0.0.2").room, first.room);
    const Found seat1 = resume(b, first.resume[0]);
    const Found seat2 = resume(b, first.resume[1]);
    EXPECT_EQ(seat1.room, first.room);
    EXPECT_EQ(seat1.player, 1);
    EXPECT_EQ(seat2.room, first.room);
    EXPECT_EQ(seat2.player, 2);
    const EntryRead read = entry(b, first.room);
    ASSERT_TRUE(read.found) << read.error;
    EXPECT_EQ(read.entry, first);

    // Unknown tokens, codes and rooms, and one kind of token for another.
    for (const Found& f : {token(b, "AAAAAAAAAAAAAAAAAAAAAA"), token(b, first.resume[0]),
                           code(b, "222222", "127.0.0.2"), resume(b, first.token)}) {
        EXPECT_TRUE(f.ok()) << f.error;
        EXPECT_TRUE(f.room.empty()) << "found " << f.room;
    }
    EXPECT_FALSE(entry(b, "00000000000000ff").found);
}

TEST_F(RoomDirectoryTest, ACodeNamesOneRoomAtATimeAndIsForgottenOnceTheRoomIsFull) {
    ASSERT_EQ(enter(a, first), Entered::entered);
    EXPECT_EQ(enter(b, second), Entered::code_taken);
    EXPECT_TRUE(token(a, second.token).room.empty()) << "a room whose code was taken half entered";
    EXPECT_FALSE(entry(a, second.room).found);

    done_ok([&](auto done) { b.drop_code(first, done); });
    EXPECT_TRUE(code(a, first.code, "127.0.0.2").room.empty());
    EXPECT_EQ(entry(a, first.room).entry.code, "");
    EXPECT_EQ(token(a, first.token).room, first.room) << "the room went with its code";

    // The code is free for another room, whose code a late drop of the first leaves alone.
    ASSERT_EQ(enter(b, second), Entered::entered);
    done_ok([&](auto done) { a.drop_code(first, done); });
    EXPECT_EQ(code(a, second.code, "127.0.0.2").room, second.room);
}

TEST_F(RoomDirectoryTest, CodeTriesOfAnAddressAreCountedAcrossInstances) {
    ASSERT_EQ(enter(a, first), Entered::entered);
    RoomDirectoryOptions options;
    for (int i = 0; i < options.code_tries; ++i) {
        RoomDirectory& d = i % 2 == 0 ? a : b;
        const Found f = code(d, i + 1 < options.code_tries ? "222222" : first.code, "127.0.0.2");
        EXPECT_FALSE(f.throttled) << "try " << i + 1;
    }
    for (RoomDirectory* d : {&a, &b}) {
        const Found f = code(*d, first.code, "127.0.0.2");
        EXPECT_TRUE(f.throttled);
        EXPECT_TRUE(f.room.empty()) << "a throttled try found its room";
    }
    EXPECT_EQ(code(b, first.code, "127.0.0.3").room, first.room) << "another address held up";
    const std::int64_t left =
        loop.call(*client_a, {"PTTL", "tessarin:tries:127.0.0.2"}).reply.integer;
    EXPECT_GT(left, 0);
    EXPECT_LE(left, options.code_window.count()) << "the tries are not forgotten in time";
}

TEST_F(RoomDirectoryTest, TheRoomsKeysExpireAsTold) {
    ASSERT_EQ(enter(a, first), Entered::entered);
    const std::vector<std::string> keys = {
        "tessarin:room:" + first.room + ":entry", "tessarin:token:" + first.token,
        "tessarin:code:" + first.code, "tessarin:resume:" + first.resume[0],
        "tessarin:resume:" + first.resume[1]};
    const RoomDirectoryOptions options;
    for (const std::string& key : keys) {
        const std::int64_t left = loop.call(*client_a, {"PTTL", key}).reply.integer;
        EXPECT_GT(left, 0) << key;
        EXPECT_LE(left, options.keep.count()) << key;
    }
    done_ok([&](auto done) { b.expire(first, 2min, done); });
    for (const std::string& key : keys) {
        const std::int64_t left = loop.call(*client_a, {"PTTL", key}).reply.integer;
        EXPECT_GT(left, 0) << key;
        EXPECT_LE(left, 120'000) << key;
    }
    done_ok([&](auto done) { b.expire(first, 1ms, done); });
    loop.run_until(
        [&] {
            return loop.call(*client_a, {"EXISTS", keys[0], keys[1], keys[2], keys[3], keys[4]})
                       .reply.integer == 0;
        },
        "the room's keys to expire");
    EXPECT_TRUE(resume(a, first.resume[0]).room.empty());
}

} // namespace
} // namespace tessarin::server::store

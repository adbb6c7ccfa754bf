// One room's log and lease in Redis (server/store/room_log.h), against a real redis-server on
// 127.0.0.1 that each test starts: two instances (two clients on one loop) contend for the
// lease, only the holder writes, each event once and in order, and when the holder stops
// renewing the other takes over and rebuilds the room from the log.

#include "server/store/room_log.h"
#include "tests/online/support/redis_loop.h"
#include "tests/online/support/redis_process.h"
#include "tests/online/support/room_history.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tessarin::server::store {
namespace {

using namespace std::chrono_literals;
using online::Move;
using online::MoveRequest;
using online::testing::journaled_room;
using online::testing::RedisProcess;
using online::testing::steps;

class RoomLogTest : public ::testing::Test {
protected:
    LeaseResult take(RoomLog& log) {
        return loop.await<LeaseResult>([&](auto done) { log.take_lease(done); }, "a lease taken");
    }
    LeaseResult renew(RoomLog& log) {
        return loop.await<LeaseResult>([&](auto done) { log.renew_lease(done); },
                                       "a lease renewed");
    }
    LeaseResult release(RoomLog& log) {
        return loop.await<LeaseResult>([&](auto done) { log.release_lease(done); },
                                       "a lease released");
    }
    AppendResult append(RoomLog& log, const RoomEvent& e) {
        return loop.await<AppendResult>([&](auto done) { log.append(e, done); },
                                        "an event appended");
    }
    LogRead read(RoomLog& log, std::int64_t after, std::size_t count = 0) {
        return loop.await<LogRead>([&](auto done) { log.read(after, done, count); },
                                   "the log read");
    }
    // Appends events in order, each written.
    void append_all(RoomLog& log, const std::vector<RoomEvent>& events) {
        for (const RoomEvent& e : events) {
            const AppendResult a = append(log, e);
            ASSERT_EQ(a.status, AppendStatus::written) << event_text(e) << " " << a.error;
            ASSERT_EQ(a.last, e.number);
        }
    }

    RedisProcess redis;
    online::testing::RedisLoop loop;
    std::unique_ptr<RedisClient> client_a = loop.ready_client(redis.url());
    std::unique_ptr<RedisClient> client_b = loop.ready_client(redis.url());
    // Leases far longer than any test, where one must not run out by itself.
    const RoomLogOptions lasting{"tessarin:", 10min, 15min};
};

TEST_F(RoomLogTest, TheLeaseIsOneInstancesAtATime) {
    RoomLog a(*client_a, "00000000000000a1", "instance-a", lasting);
    RoomLog b(*client_b, "00000000000000a1", "instance-b", lasting);

    const LeaseResult first = take(a);
    ASSERT_TRUE(first.ok()) << first.error;
    EXPECT_TRUE(first.held);
    EXPECT_TRUE(take(a).held) << "the holder taking it again";
    const LeaseResult other = take(b);
    EXPECT_FALSE(other.held);
    EXPECT_EQ(other.holder, "instance-a");

    // Only the holder renews or releases it.
    EXPECT_FALSE(renew(b).held);
    EXPECT_FALSE(release(b).held);
    EXPECT_EQ(loop.call(*client_b, {"GET", a.lease_key()}).reply, Reply::bulk_string("instance-a"));
    const std::int64_t before = loop.call(*client_a, {"PTTL", a.lease_key()}).reply.integer;
    loop.call(*client_a, {"PEXPIRE", a.lease_key(), "100000"});
    EXPECT_TRUE(renew(a).held);
    EXPECT_GT(loop.call(*client_a, {"PTTL", a.lease_key()}).reply.integer, 100000)
        << "the renewal did not push the lease on (it had " << before << " ms)";

    const LeaseResult released = release(a);
    EXPECT_FALSE(released.held);
    EXPECT_EQ(released.holder, "");
    EXPECT_FALSE(renew(a).held) << "a lease renewed after its release";
    EXPECT_TRUE(take(b).held);
    EXPECT_EQ(take(a).holder, "instance-b");
}

TEST_F(RoomLogTest, ASeatIsHeldByTheInstanceWithThePlayersNewestConnection) {
    RoomLog a(*client_a, "00000000000000a2", "instance-a", lasting);
    RoomLog b(*client_b, "00000000000000a2", "instance-b", lasting);
    const auto holders = [&] {
        return loop.await<std::array<std::string, 2>>(
            [&](auto done) {
                a.seat_holders([done](std::array<std::string, 2> h, const std::string& error) {
                    EXPECT_TRUE(error.empty()) << error;
                    done(std::move(h));
                });
            },
            "the seats read");
    };
    const auto seat = [&](auto call, RoomLog& log, int player) {
        return loop.await<LeaseResult>([&](auto done) { (log.*call)(player, done); },
                                       "a seat held, renewed or released");
    };
    EXPECT_EQ(holders(), (std::array<std::string, 2>{"", ""}));
    EXPECT_TRUE(seat(&RoomLog::hold_seat, a, 1).held);
    EXPECT_TRUE(seat(&RoomLog::claim_seat, a, 2).held) << "a seat being joined";
    EXPECT_FALSE(seat(&RoomLog::claim_seat, b, 2).held) << "claimed while another has it";
    EXPECT_EQ(holders(), (std::array<std::string, 2>{"instance-a", "instance-a"}));

    // Player 1 resumes on B: B has the seat, and A, whose old connection is going, neither
    // renews nor releases it.
    EXPECT_TRUE(seat(&RoomLog::hold_seat, b, 1).held);
    EXPECT_FALSE(seat(&RoomLog::renew_seat, a, 1).held);
    EXPECT_FALSE(seat(&RoomLog::release_seat, a, 1).held);
    EXPECT_EQ(holders(), (std::array<std::string, 2>{"instance-b", "instance-a"}));
    EXPECT_TRUE(seat(&RoomLog::renew_seat, b, 1).held);
    const std::int64_t left =
        loop.call(*client_a, {"PTTL", "tessarin:room:00000000000000a2:seat:1"}).reply.integer;
    EXPECT_GT(left, 0);
    EXPECT_LE(left, std::chrono::milliseconds(lasting.lease).count());

    seat(&RoomLog::release_seat, a, 2);
    EXPECT_EQ(holders(), (std::array<std::string, 2>{"instance-b", ""}));
}

TEST_F(RoomLogTest, OnlyTheHolderWritesAndEachEventOnceAndInOrder) {
    rules::SeededRandom deals{8};
    std::vector<RoomEvent> events;
    Outbox out;
    Room room = journaled_room(deals, events, out);
    room.join(out);
    Millis now{1'000'000};
    steps(room, 4, now, 500ms, out);
    ASSERT_EQ(events.size(), 6U);

    RoomLog a(*client_a, "00000000000000b2", "instance-a", lasting);
    RoomLog b(*client_b, "00000000000000b2", "instance-b", lasting);
    EXPECT_EQ(append(a, events[0]).status, AppendStatus::not_holder) << "written without lease";
    ASSERT_TRUE(take(a).held);
    EXPECT_EQ(append(b, events[0]).status, AppendStatus::not_holder);
    EXPECT_EQ(append(a, events[1]).status, AppendStatus::gap) << "the deal skipped";
    append_all(a, {events.begin(), events.begin() + 4});

    // An append retried after its answer was lost, and one that skips an event.
    const AppendResult again = append(a, events[2]);
    EXPECT_EQ(again.status, AppendStatus::taken);
    EXPECT_EQ(again.last, 4);
    RoomEvent other_fourth = events[3];
    other_fourth.at += 1ms;
    EXPECT_EQ(append(a, other_fourth).status, AppendStatus::taken);
    const AppendResult skipped = append(a, events[5]);
    EXPECT_EQ(skipped.status, AppendStatus::gap);
    EXPECT_EQ(skipped.last, 4);
    append_all(a, {events.begin() + 4, events.end()});

    // Any instance reads it, all of it or what follows the events it has.
    const LogRead all = read(b, 0);
    ASSERT_TRUE(all.ok()) << all.error;
    EXPECT_EQ(all.events, events);
    const LogRead tail = read(b, 3);
    EXPECT_EQ(tail.events, (std::vector<RoomEvent>{events.begin() + 3, events.end()}));
    EXPECT_EQ(read(b, 1, 2).events,
              (std::vector<RoomEvent>{events.begin() + 1, events.begin() + 3}));
    EXPECT_TRUE(read(b, 6).events.empty());
    EXPECT_GT(loop.call(*client_b, {"PTTL", b.log_key()}).reply.integer, 0)
        << "the log does not expire";

    // An entry that no instance wrote stops the read there.
    loop.call(*client_a, {"XADD", a.log_key(), "0-7", "e", "e=7 move p=1"});
    const LogRead broken = read(b, 4);
    EXPECT_FALSE(broken.ok());
    EXPECT_EQ(broken.events, (std::vector<RoomEvent>{events[4], events[5]}));
}

TEST_F(RoomLogTest, WhenTheHolderStopsRenewingTheOtherTakesOverAndRebuildsTheRoom) {
    rules::SeededRandom deals{12};
    std::vector<RoomEvent> events;
    Outbox out;
    Room live = journaled_room(deals, events, out);
    live.join(out);
    live.set_name(2, "Zoë", out);
    Millis now{1'000'000};
    steps(live, 3, now, 300ms, out);
    live.connection_lost(1, now, out);
    live.reconnect(1, out);
    steps(live, 3, now, 20ms, out); // a burst: the pace is part of what is rebuilt

    RoomLog a(*client_a, "00000000000000c3", "instance-a", lasting);
    ASSERT_TRUE(take(a).held);
    append_all(a, events);

    // Instance A's last renewal gives the lease a short time, then A stops renewing (as when
    // it dies). B tries the lease on its tick until it is B's.
    RoomLogOptions brief = lasting;
    brief.lease = 200ms;
    RoomLog a_last(*client_a, "00000000000000c3", "instance-a", brief);
    ASSERT_TRUE(renew(a_last).held);
    RoomLog b(*client_b, "00000000000000c3", "instance-b", lasting);
    bool held = false;
    loop.run_until(
        [&] {
            held = take(b).held;
            if (!held) {
                loop.run_for(50ms);
            }
            return held;
        },
        "instance B to take the lapsed lease");
    ASSERT_TRUE(held);

    // A has lost it: no renewal, no event written.
    const LeaseResult late = renew(a);
    EXPECT_FALSE(late.held);
    EXPECT_EQ(late.holder, "instance-b");

    // B rebuilds the room from the log: the same room.
    rules::SeededRandom b_deals{99};
    Room rebuilt(b_deals);
    Outbox b_out;
    const LogRead log = read(b, 0);
    ASSERT_TRUE(log.ok()) << log.error;
    for (const RoomEvent& e : log.events) {
        ASSERT_EQ(rebuilt.apply(e, b_out), Applied::applied) << event_text(e);
    }
    EXPECT_EQ(rebuilt.events(), live.events());
    EXPECT_EQ(rebuilt.state(), live.state());
    EXPECT_EQ(rebuilt.number(), live.number());
    EXPECT_EQ(rebuilt.phase(), live.phase());
    for (int p = 1; p <= 2; ++p) {
        EXPECT_EQ(rebuilt.name(p), live.name(p));
        EXPECT_EQ(rebuilt.connected(p), live.connected(p));
        EXPECT_TRUE(rebuilt.pace(p) == live.pace(p)) << "player " << p << "'s pace";
    }

    // B goes on as the authority; A's next move would be refused by the log.
    const int mover = rebuilt.state().am_zug;
    const MoveRequest step{rebuilt.number() + 1, mover == 1 ? Move::right : Move::down};
    const Room::Trial tried =
        live.trial([&](Room& r, Outbox& o) { r.move(mover, step, now + 1s, o); });
    ASSERT_EQ(tried.events.size(), 1U);
    EXPECT_EQ(append(a, tried.events[0]).status, AppendStatus::not_holder);
    const Room::Trial b_tried =
        rebuilt.trial([&](Room& r, Outbox& o) { r.move(mover, step, now + 1s, o); });
    ASSERT_EQ(b_tried.events.size(), 1U);
    append_all(b, b_tried.events);
    EXPECT_EQ(rebuilt.apply(b_tried.events[0], b_out), Applied::applied);

    // A, now a follower, reads what B wrote and stays the same room.
    const LogRead news = read(a, live.events());
    ASSERT_EQ(news.events.size(), 1U);
    EXPECT_EQ(live.apply(news.events[0], out), Applied::applied);
    EXPECT_EQ(live.state(), rebuilt.state());
}

} // namespace
} // namespace tessarin::server::store

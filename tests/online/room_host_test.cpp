// One shared room at two instances (server/store/room_host.h) in one test process, against a
// real redis-server on 127.0.0.1 that each test starts: instance A opens the room and holds
// its lease; the friend joins at instance B, whose requests go to A and whose answers and
// events come back through Redis; a refused move of B's player is answered to that player
// alone; A dies, its lease lapses, and B takes it over with the same room and carries its
// player's move out itself. And a holder whose lease ran out unawares has its player's move
// carried out by the new holder, never by itself. The holder closes a room whose away seat
// did not come back, marks lost a seat whose line no instance holds any more, and writes again
// the events a log lost.

#include "online/protocol/game_text.h"
#include "server/store/log_follower.h"
#include "server/store/room_host.h"
#include "tests/online/support/redis_loop.h"
#include "tests/online/support/redis_process.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessarin::server::store {
namespace {

using namespace std::chrono_literals;
using online::Move;
using online::MoveRequest;
using online::RoomPhase;
using online::testing::RedisProcess;

const std::string kRoom = "00000000000000a9";

class RoomHostTest : public ::testing::Test {
protected:
    HostClocks clocks() {
        return {[this] { return wall; },
                [] {
                    return std::chrono::duration_cast<Millis>(
                        std::chrono::steady_clock::now().time_since_epoch());
                }};
    }
    RoomAsk ask(const std::string& from, std::int64_t id, int player, online::Message m) {
        RoomAsk a;
        a.from = from;
        a.request = id;
        a.player = player;
        a.message = std::move(m);
        return a;
    }
    // A request carried out, its answer awaited.
    RoomAnswer carry(RoomHost& host, RoomAsk a, bool nudge_a = false) {
        bool done = false;
        RoomAnswer answer;
        host.request(std::move(a), [&](const RoomAnswer& r) {
            answer = r;
            done = true;
        });
        if (nudge_a) {
            // The holder is told of new requests (in the server: as it reads the asks).
            loop.run_until(
                [&] {
                    return loop.call(*b_commands, {"XLEN", "tessarin:room:" + kRoom + ":asks"})
                                   .reply.integer > 0 ||
                           done;
                },
                "the request to reach the asks");
            host_a->poll_asks();
        }
        loop.run_until([&] { return done; }, "a request carried out");
        return answer;
    }
    // A opens the room and holds its lease; true once it has.
    bool open_at_a() {
        bool opened = false;
        host_a->open([&](bool ok) { opened = ok; });
        return loop.run_until([&] { return opened; }, "the room opened at A");
    }
    // Messages for one player among those an instance delivered.
    static std::vector<online::Message> to(int player, const Outbox& out) {
        std::vector<online::Message> got;
        for (const Outgoing& o : out) {
            if (o.player == player) {
                got.push_back(o.message);
            }
        }
        return got;
    }

    // An instance's channel and log reading, for one host: its answers heard and its room's
    // log followed.
    struct Wiring {
        std::unique_ptr<RedisClient> reader;
        std::unique_ptr<RedisSubscriber> answers;
        std::unique_ptr<LogFollower> follower;
        std::string error;
    };
    std::unique_ptr<Wiring> wire(RoomHost& host, const std::string& instance,
                                 RedisClient& commands) {
        auto w = std::make_unique<Wiring>();
        w->reader = loop.ready_client(redis.url());
        w->answers = std::make_unique<RedisSubscriber>(loop.io, parse_redis_url(redis.url()).url);
        w->answers->on_message([&host](const RedisMessage& m) {
            const auto answer = parse_answer(m.payload);
            ASSERT_TRUE(answer.has_value()) << m.payload;
            host.on_answer(*answer);
        });
        bool subscribed = false;
        w->answers->connect([](RedisResult) {});
        w->answers->subscribe({RoomAsks::channel(instance)},
                              [&](RedisResult r) { subscribed = r.ok(); });
        Wiring* raw = w.get();
        w->follower = std::make_unique<LogFollower>(
            *w->reader, commands,
            [&host](const std::string&, std::vector<RoomEvent> events) { host.on_events(events); },
            [raw](const std::string& why) { raw->error = why; }, "tessarin:", 10min);
        loop.run_until([&] { return subscribed; }, instance + "'s channel");
        return w;
    }

    RedisProcess redis;
    online::testing::RedisLoop loop;
    std::unique_ptr<RedisClient> a_commands = loop.ready_client(redis.url());
    std::unique_ptr<RedisClient> b_commands = loop.ready_client(redis.url());
    Millis wall{1'700'000'000'000};
    rules::SeededRandom a_deals{31};
    rules::SeededRandom b_deals{32};
    Outbox at_a; // what each instance delivered
    Outbox at_b;
    std::unique_ptr<RoomHost> host_a = std::make_unique<RoomHost>(
        *a_commands, kRoom, "instance-a", a_deals, clocks(),
        [this](const Outbox& out) { at_a.insert(at_a.end(), out.begin(), out.end()); });
    RoomHost host_b{*b_commands,
                    kRoom,
                    "instance-b",
                    b_deals,
                    clocks(),
                    [this](const Outbox& out) { at_b.insert(at_b.end(), out.begin(), out.end()); }};
};

TEST_F(RoomHostTest, PlayersAtTwoInstancesPlayOneRoomAndTheOtherTakesOverWhenTheHolderDies) {
    // B hears its answers and follows the room's log.
    const auto wiring_b = wire(host_b, "instance-b", *b_commands);
    ASSERT_TRUE(open_at_a());
    EXPECT_TRUE(host_a->holds());
    wiring_b->follower->follow(kRoom, 0);

    // The friend joins at B: carried out by A, answered to B, the events read at B.
    const RoomAnswer joined =
        carry(host_b, ask("instance-b", 1, 2, online::Join{"TOKENfirst0000000000aa", {}}), true);
    EXPECT_TRUE(joined.messages.empty()) << "the join was refused";
    EXPECT_EQ(host_b.room().phase(), RoomPhase::playing);
    EXPECT_EQ(host_a->room().phase(), RoomPhase::playing);
    const std::vector<online::Message> friend_got = to(2, at_b);
    ASSERT_FALSE(friend_got.empty());
    EXPECT_EQ(friend_got.back(), online::Message(online::RoomStatus{RoomPhase::playing, 0,
                                                                    online::CloseReason::none}));
    EXPECT_EQ(to(1, at_a), to(1, at_b)) << "the instances sent the inviter other messages";

    // The inviter steps at A; the friend, not to move, is refused through A.
    wall += 300ms;
    const RoomAnswer stepped = carry(*host_a, ask("instance-a", 1, 1, MoveRequest{1, Move::left}));
    EXPECT_TRUE(stepped.messages.empty());
    ASSERT_TRUE(loop.run_until([&] { return host_b.room().number() == 1; }, "the step at B"));
    const RoomAnswer refused =
        carry(host_b, ask("instance-b", 2, 2, MoveRequest{2, Move::down}), true);
    ASSERT_EQ(refused.messages.size(), 2U);
    EXPECT_EQ(refused.messages[0], online::Message(online::Refused{2, online::Refusal::turn}));
    EXPECT_EQ(refused.messages[1], online::Message(online::full_state(host_a->room().state(), 1)));

    // The inviter takes a stone, which hands the turn to the friend.
    std::int64_t id = 2;
    while (host_a->room().state().feld(host_a->room().state().spalte,
                                       host_a->room().state().zeile) == 0) {
        wall += 300ms;
        carry(*host_a,
              ask("instance-a", id++, 1, MoveRequest{host_a->room().number() + 1, Move::left}));
    }
    wall += 300ms;
    carry(*host_a,
          ask("instance-a", id++, 1, MoveRequest{host_a->room().number() + 1, Move::take}));
    ASSERT_EQ(host_a->room().state().am_zug, 2);
    const rules::GameState last_state = host_a->room().state();
    const std::int64_t last_events = host_a->room().events();

    // A dies; its lease lapses; B, ticking, takes it and is the same room.
    host_a.reset();
    loop.call(*b_commands, {"PEXPIRE", "tessarin:room:" + kRoom + ":lease", "200"});
    ASSERT_TRUE(loop.run_until(
        [&] {
            host_b.tick();
            loop.run_for(50ms);
            return host_b.holds();
        },
        "B to take the lapsed lease"));
    ASSERT_TRUE(loop.run_until([&] { return host_b.room().events() == last_events; },
                               "B's copy to have the whole log"));
    EXPECT_EQ(host_b.room().state(), last_state);

    // B carries its player's move out itself.

    wall += 300ms;
    const std::int64_t number = host_b.room().number();
    const RoomAnswer own =
        carry(host_b, ask("instance-b", 3, 2, MoveRequest{number + 1, Move::down}));
    EXPECT_TRUE(own.messages.empty());
    EXPECT_EQ(host_b.room().number(), number + 1);
    EXPECT_EQ(own.events, last_events + 1);
    EXPECT_TRUE(wiring_b->error.empty()) << wiring_b->error;
}

// A holder whose lease ran out unawares (its clock still counts it holder) cannot write: the
// log refuses its player's move, and the request goes to the instance that holds the lease
// now, whose answer and events reach the old holder's player.
TEST_F(RoomHostTest, AHolderThatLostItsLeaseUnawaresForwardsItsPlayersRequests) {
    const auto wiring_a = wire(*host_a, "instance-a", *a_commands);
    const auto wiring_b = wire(host_b, "instance-b", *b_commands);
    ASSERT_TRUE(open_at_a());
    wiring_a->follower->follow(kRoom, 0);
    wiring_b->follower->follow(kRoom, 0);
    carry(host_b, ask("instance-b", 1, 2, online::Join{"TOKENfirst0000000000aa", {}}), true);
    ASSERT_EQ(host_a->room().phase(), RoomPhase::playing);

    // The lease lapses in Redis (A stalled past it) and B takes it; A does not know yet.
    loop.call(*b_commands, {"PEXPIRE", "tessarin:room:" + kRoom + ":lease", "100"});
    ASSERT_TRUE(loop.run_until(
        [&] {
            host_b.tick();
            loop.run_for(50ms);
            return host_b.holds();
        },
        "B to take the lapsed lease"));
    ASSERT_TRUE(host_a->holds()) << "A's clock counted the lease lost already";

    wall += 300ms;
    bool done = false;
    RoomAnswer answer;
    host_a->request(ask("instance-a", 1, 1, MoveRequest{1, Move::left}), [&](const RoomAnswer& r) {
        answer = r;
        done = true;
    });
    // B is told of the request (in the server: as it reads the asks) once A has forwarded it.
    loop.run_until(
        [&] {
            return loop.call(*b_commands, {"XLEN", "tessarin:room:" + kRoom + ":asks"})
                       .reply.integer > 0;
        },
        "A's request to reach the asks");
    EXPECT_FALSE(host_a->holds()) << "A still counts itself holder after the log refused it";
    host_b.poll_asks();
    ASSERT_TRUE(loop.run_until([&] { return done; }, "A's request carried out by B"));
    EXPECT_TRUE(answer.messages.empty());
    EXPECT_EQ(host_a->room().number(), 1);
    EXPECT_EQ(host_b.room().number(), 1);
    EXPECT_EQ(host_a->room().state(), host_b.room().state());
    EXPECT_TRUE(wiring_a->error.empty() && wiring_b->error.empty())
        << wiring_a->error << wiring_b->error;
}

// A request whose forward to the holder could not be written (Redis refused the XADD) is not
// dropped: the next tick forwards it again, and the holder carries it out.
TEST_F(RoomHostTest, ARequestWhoseForwardFailedIsForwardedAgainAtTheNextTick) {
    const auto wiring_b = wire(host_b, "instance-b", *b_commands);
    ASSERT_TRUE(open_at_a());
    wiring_b->follower->follow(kRoom, 0);
    const std::string asks = "tessarin:room:" + kRoom + ":asks";
    const auto waiting = [&] { return loop.call(*b_commands, {"XLEN", asks}).reply.integer; };

    // A string in the asks' place: B's XADD is refused (WRONGTYPE).
    ASSERT_TRUE(loop.call(*b_commands, {"SET", asks, "in the way"}).ok());
    bool done = false;
    RoomAnswer answer;
    host_b.request(ask("instance-b", 1, 2, online::Join{"TOKENfirst0000000000aa", {}}),
                   [&](const RoomAnswer& r) {
                       answer = r;
                       done = true;
                   });
    // One connection answers in order: after this, B has had the XADD's refusal.
    ASSERT_TRUE(loop.call(*b_commands, {"PING"}).ok());
    ASSERT_TRUE(loop.call(*b_commands, {"DEL", asks}).ok());
    ASSERT_EQ(waiting(), 0) << "the refused XADD wrote a request after all";
    ASSERT_FALSE(done);

    host_b.tick();
    ASSERT_TRUE(loop.run_until([&] { return waiting() > 0; }, "the request forwarded again"));
    host_a->poll_asks();
    ASSERT_TRUE(loop.run_until([&] { return done; }, "the join carried out at A"));
    EXPECT_TRUE(answer.messages.empty()) << "the join was refused";
    EXPECT_EQ(host_a->room().phase(), RoomPhase::playing);
    EXPECT_EQ(host_b.room().phase(), RoomPhase::playing);
    EXPECT_TRUE(wiring_b->error.empty()) << wiring_b->error;
}

// A seat away for the whole resume window closes the room, decided by the holder on its
// tick and seen at the other instance; before the window is over, nothing changes.
TEST_F(RoomHostTest, TheHolderClosesARoomWhoseAwaySeatDidNotComeBack) {
    const auto wiring_b = wire(host_b, "instance-b", *b_commands);
    ASSERT_TRUE(open_at_a());
    wiring_b->follower->follow(kRoom, 0);
    carry(host_b, ask("instance-b", 1, 2, online::Join{"TOKENfirst0000000000aa", {}}), true);
    RoomAsk gone = ask("instance-a", 1, 1, online::Leave{});
    gone.lost = true;
    carry(*host_a, gone);
    ASSERT_EQ(host_a->room().phase(), RoomPhase::away);

    struct Case {
        Millis after; // since the seat went away
        RoomPhase phase;
    };
    const Millis away = wall;
    for (const Case c :
         {Case{kResumeWindow - 1ms, RoomPhase::away}, Case{kResumeWindow, RoomPhase::closed}}) {
        wall = away + c.after;
        host_a->expire();
        host_b.expire(); // not the holder: does nothing
        loop.run_for(200ms);
        EXPECT_EQ(host_a->room().phase(), c.phase) << c.after.count() << " ms away";
        EXPECT_EQ(host_b.room().phase(), c.phase) << c.after.count() << " ms away, at B";
    }
    const std::vector<online::Message> friend_got = to(2, at_b);
    ASSERT_FALSE(friend_got.empty());
    EXPECT_EQ(friend_got.back(), online::Message(online::RoomStatus{RoomPhase::closed, 0,
                                                                    online::CloseReason::timeout}));
}

TEST_F(RoomHostTest, TheHolderMarksLostASeatWhoseLineNoInstanceHolds) {
    const auto wiring_b = wire(host_b, "instance-b", *b_commands);
    ASSERT_TRUE(open_at_a());
    wiring_b->follower->follow(kRoom, 0);
    carry(host_b, ask("instance-b", 1, 2, online::Join{"TOKENfirst0000000000aa", {}}), true);
    ASSERT_EQ(host_a->room().phase(), RoomPhase::playing);
    RoomLog seats_a(*a_commands, kRoom, "instance-a");
    RoomLog seats_b(*b_commands, kRoom, "instance-b");
    seats_a.hold_seat(1, [](LeaseResult) {});
    seats_b.hold_seat(2, [](LeaseResult) {});
    const std::string seat_2 = "tessarin:room:" + kRoom + ":seat:2";
    ASSERT_TRUE(loop.run_until(
        [&] {
            return loop.call(*a_commands, {"EXISTS", seat_2}).reply.integer == 1;
        },
        "seat 2's key"));

    // Both lines held: nothing changes.
    const std::int64_t events = host_a->room().events();
    host_a->check_seats();
    loop.call(*a_commands, {"PING"}); // the seats' read answered before this
    loop.run_for(200ms);
    EXPECT_EQ(host_a->room().events(), events);

    // B dies: its key runs out. Not the holder, B does nothing; the holder marks the seat lost
    // and player 1 is told.
    loop.call(*a_commands, {"DEL", seat_2});
    host_b.check_seats();
    host_a->check_seats();
    ASSERT_TRUE(loop.run_until([&] { return host_a->room().phase() == RoomPhase::away; },
                               "seat 2 marked lost"));
    EXPECT_TRUE(host_a->room().connected(1));
    EXPECT_FALSE(host_a->room().connected(2));
    const std::vector<online::Message> player_1 = to(1, at_a);
    ASSERT_FALSE(player_1.empty());
    EXPECT_EQ(player_1.back(),
              online::Message(online::RoomStatus{RoomPhase::away, 2, online::CloseReason::none}));

    // The player resumes at A: a new line, held, which the next check leaves alone.
    seats_a.hold_seat(2, [](LeaseResult) {});
    carry(*host_a, ask("instance-a", 1, 2, online::Resume{"RESUMEfirst2000000000a"}));
    ASSERT_EQ(host_a->room().phase(), RoomPhase::playing);
    host_a->check_seats();
    loop.call(*a_commands, {"PING"});
    loop.run_for(200ms);
    EXPECT_EQ(host_a->room().phase(), RoomPhase::playing);
}

// A holder that read a request twice decides it twice: the second answer (a join finding its
// seat taken) reaches the asking instance after the first, which waits there for its events.
// The first answer is the one.
TEST_F(RoomHostTest, TheFirstAnswerToARequestIsTheOne) {
    ASSERT_TRUE(open_at_a());
    std::optional<RoomAnswer> got;
    host_b.request(ask("instance-b", 1, 2, online::Join{"TOKENfirst0000000000aa", {}}),
                   [&](const RoomAnswer& r) { got = r; });
    const std::int64_t joined = host_a->room().events() + 1;
    host_b.on_answer(RoomAnswer{kRoom, 1, joined, {}});
    host_b.on_answer(RoomAnswer{kRoom, 1, joined, {online::Error{online::ErrorCode::room_full}}});
    EXPECT_FALSE(got.has_value()) << "answered before the room had the join";

    // The holder carries the join out; B reads the log and finishes its request.
    ASSERT_TRUE(loop.run_until(
        [&] {
            host_a->poll_asks();
            loop.run_for(20ms);
            return host_a->room().events() == joined;
        },
        "the join at A"));
    bool read = false;
    host_b.catch_up([&](bool ok) { read = ok; });
    ASSERT_TRUE(loop.run_until([&] { return read; }, "B's copy read"));
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->messages.empty()) << "the join was answered as refused";
}

// A refusal decided at the holder reaches the asking instance after its copy applied a later
// event: its player gets that copy's full state, never one older than what it was sent.
TEST_F(RoomHostTest, ARefusalsFullStateIsNeverOlderThanWhatThePlayerWasSent) {
    const auto wiring_b = wire(host_b, "instance-b", *b_commands);
    ASSERT_TRUE(open_at_a());
    wiring_b->follower->follow(kRoom, 0);
    carry(host_b, ask("instance-b", 1, 2, online::Join{"TOKENfirst0000000000aa", {}}), true);
    const rules::GameState before = host_a->room().state();
    const std::int64_t decided_at = host_a->room().events();

    // B's player moves out of turn; the holder's answer is late, and meanwhile the inviter's
    // step reached B's copy.
    std::optional<RoomAnswer> got;
    host_b.request(ask("instance-b", 2, 2, MoveRequest{1, Move::down}),
                   [&](const RoomAnswer& r) { got = r; });
    wall += 300ms;
    carry(*host_a, ask("instance-a", 1, 1, MoveRequest{1, Move::left}));
    ASSERT_TRUE(loop.run_until([&] { return host_b.room().number() == 1; }, "the step at B"));
    host_b.on_answer(
        RoomAnswer{kRoom,
                   2,
                   decided_at,
                   {online::Refused{1, online::Refusal::turn}, online::full_state(before, 0)}});
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->messages.size(), 2U);
    EXPECT_EQ(got->messages[0], online::Message(online::Refused{1, online::Refusal::turn}));
    EXPECT_EQ(got->messages[1], online::Message(online::full_state(host_b.room().state(), 1)));
}

// Redis came back without the log's newest events (not yet on its disk when it stopped): the
// holder writes them again from its copy before its next change, and the log is whole again.
TEST_F(RoomHostTest, TheHolderWritesAgainTheEventsTheLogLost) {
    ASSERT_TRUE(open_at_a());
    carry(*host_a, ask("instance-a", 1, 2, online::Join{"TOKENfirst0000000000aa", {}}));
    for (std::int64_t n = 1; n <= 3; ++n) {
        wall += 300ms;
        carry(*host_a, ask("instance-a", 1 + n, 1, MoveRequest{n, Move::left}));
    }
    ASSERT_EQ(host_a->room().number(), 3);
    const std::int64_t events = host_a->room().events();

    RoomLog log(*b_commands, kRoom, "instance-b");
    const auto read = [&] {
        return loop.await<LogRead>([&](auto done) { log.read(0, done); }, "the log read");
    };
    const LogRead whole = read();
    ASSERT_EQ(static_cast<std::int64_t>(whole.events.size()), events);
    const std::string key = "tessarin:room:" + kRoom + ":log";
    loop.call(*b_commands, {"DEL", key});
    for (std::size_t i = 0; i + 2 < whole.events.size(); ++i) {
        const RoomEvent& e = whole.events[i];
        loop.call(*b_commands, {"XADD", key, "0-" + std::to_string(e.number), "e", event_text(e)});
    }

    wall += 300ms;
    const RoomAnswer moved = carry(*host_a, ask("instance-a", 5, 1, MoveRequest{4, Move::left}));
    EXPECT_TRUE(moved.messages.empty());
    EXPECT_EQ(moved.events, events + 1);
    const LogRead after = read();
    ASSERT_TRUE(after.ok()) << after.error;
    ASSERT_EQ(static_cast<std::int64_t>(after.events.size()), events + 1);
    for (std::size_t i = 0; i < whole.events.size(); ++i) {
        EXPECT_EQ(after.events[i], whole.events[i]) << "event " << i + 1;
    }
    EXPECT_EQ(after.events.back().move, (MoveRequest{4, Move::left}));
}

} // namespace
} // namespace tessarin::server::store

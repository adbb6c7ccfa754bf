// The lease holder's side of a shared room (server/rooms/room_authority.h): one change at a
// time, decided on the room as it is, applied only once its events are written, decided
// again when the log held other events, and never applied twice.

#include "online/protocol/game_text.h"
#include "server/rooms/room_authority.h"
#include "tests/online/support/room_history.h"

#include <gtest/gtest.h>
#include <vector>

namespace tessarin::server {
namespace {

using online::Move;
using online::MoveRequest;
using Kind = RoomRequest::Kind;

class RoomAuthorityTest : public ::testing::Test {
protected:
    void SetUp() override {
        room.join(out);
        out.clear();
    }
    RoomRequest step(std::int64_t number, std::int64_t id) {
        RoomRequest r;
        r.kind = Kind::move;
        r.player = 1;
        r.move = {number, Move::left};
        r.at = Millis{10'000} + Millis{500} * number;
        r.from = "instance-b";
        r.id = id;
        return r;
    }

    rules::SeededRandom deals{6};
    Outbox out;
    Room room{deals, out};
    RoomAuthority authority{room};
};

TEST_F(RoomAuthorityTest, OneChangeAtATimeAppliedOnlyOnceWritten) {
    authority.ask(step(1, 1));
    authority.ask(step(2, 2));
    const auto first = authority.next();
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(first->events.size(), 1U);
    EXPECT_EQ(first->events[0].number, 3); // after the deal and the join
    EXPECT_EQ(first->request.id, 1);
    EXPECT_TRUE(first->answer.empty());
    EXPECT_EQ(room.number(), 0) << "applied before it was written";
    EXPECT_FALSE(authority.next().has_value()) << "a second change decided while writing";

    authority.written(out);
    EXPECT_EQ(room.number(), 1);
    EXPECT_EQ(room.events(), 3);
    ASSERT_EQ(out.size(), 2U) << "both players are told the move";
    EXPECT_TRUE(std::holds_alternative<online::Delta>(out[0].message));

    const auto second = authority.next();
    ASSERT_TRUE(second.has_value());
    ASSERT_EQ(second->events.size(), 1U);
    EXPECT_EQ(second->events[0].number, 4);
    EXPECT_EQ(second->events[0].move.number, 2);
}

TEST_F(RoomAuthorityTest, ARefusedRequestIsAnsweredAtOnceToItsPlayerAlone) {
    authority.ask(step(5, 1)); // not the room's next number
    authority.ask(step(1, 2));
    const auto refused = authority.next();
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->events.empty());
    EXPECT_FALSE(refused->accepted);
    ASSERT_EQ(refused->answer.size(), 2U);
    EXPECT_EQ(refused->answer[0], (Outgoing{1, online::Refused{5, online::Refusal::stale}}));
    EXPECT_EQ(refused->answer[1], (Outgoing{1, online::full_state(room.state(), 0)}));
    EXPECT_FALSE(authority.writing());
    const auto next = authority.next();
    ASSERT_TRUE(next.has_value()) << "the next request waits behind an answered one";
    EXPECT_EQ(next->events.size(), 1U);
}

// The holder wrote a move but its answer was lost: the log holds it already. The holder reads
// the log, applies what it holds, and decides the request again, which is then stale: the
// move is applied once.
TEST_F(RoomAuthorityTest, AWriteWhoseAnswerWasLostIsNeverAppliedTwice) {
    authority.ask(step(1, 1));
    const auto d = authority.next();
    ASSERT_TRUE(d.has_value());
    ASSERT_EQ(d->events.size(), 1U);

    authority.not_written();
    Outbox from_log;
    ASSERT_EQ(room.apply(d->events[0], from_log), Applied::applied); // read from the log
    const auto again = authority.next();
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->events.empty()) << "the move would be written twice";
    EXPECT_EQ(again->answer[0].message,
              online::Message(online::Refused{1, online::Refusal::stale}));
    EXPECT_EQ(room.number(), 1);
}

// Another holder wrote meanwhile (the lease changed hands and back): the request is decided
// again on the room as the log left it, its event numbered after the others'.
TEST_F(RoomAuthorityTest, ARequestIsDecidedAgainAfterOtherEventsWereRead) {
    RoomRequest name;
    name.kind = Kind::name;
    name.player = 2;
    name.name = "Zoë";
    authority.ask(name);
    const auto d = authority.next();
    ASSERT_TRUE(d.has_value());
    authority.not_written();

    RoomEvent other = d->events[0]; // the other seat's name, chosen at another holder
    other.player = 1;
    other.name = "Bea";
    ASSERT_EQ(room.apply(other, out), Applied::applied);
    const auto again = authority.next();
    ASSERT_TRUE(again.has_value());
    ASSERT_EQ(again->events.size(), 1U);
    EXPECT_EQ(again->events[0].number, other.number + 1);
    authority.written(out);
    EXPECT_EQ(room.name(2), "Zoë");
    EXPECT_EQ(room.name(1), "Bea");
}

TEST_F(RoomAuthorityTest, JoinsAndResumesSayWhetherTheyTookTheirSeat) {
    rules::SeededRandom more_deals{2};
    Outbox o;
    Room waiting(more_deals, o);
    RoomAuthority a(waiting);
    RoomRequest join;
    join.kind = Kind::join;
    join.player = 2;
    a.ask(join);
    a.ask(join);
    const auto first = a.next();
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->accepted);
    a.written(o);
    const auto second = a.next();
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(second->accepted) << "two friends took one seat";
    EXPECT_TRUE(second->events.empty());

    RoomRequest lost;
    lost.kind = Kind::lost;
    lost.player = 1;
    lost.at = Millis{1000};
    RoomRequest resume = lost;
    resume.kind = Kind::resume;
    a.ask(lost);
    a.next();
    a.written(o);
    a.ask(resume);
    const auto back = a.next();
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->accepted);
}

TEST_F(RoomAuthorityTest, ALostLeaseHandsBackTheRequestsInOrder) {
    authority.ask(step(1, 1));
    authority.ask(step(2, 2));
    authority.ask(step(3, 3));
    ASSERT_TRUE(authority.next().has_value());
    const std::deque<RoomRequest> left = authority.give_up();
    ASSERT_EQ(left.size(), 3U);
    EXPECT_EQ(left[0].id, 1);
    EXPECT_EQ(left[1].id, 2);
    EXPECT_EQ(left[2].id, 3);
    EXPECT_FALSE(authority.writing());
    EXPECT_EQ(authority.waiting(), 0U);
    EXPECT_EQ(room.number(), 0);
}

} // namespace
} // namespace tessarin::server

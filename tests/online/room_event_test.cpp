// A room's history as events (server/rooms/room_event.h): a room rebuilt from the events of
// another, event by event, is the same room and sends the same messages, without drawing a
// deal of its own; the events' text; and what a room does with events out of order, twice or
// that cannot follow its history.

#include "online/protocol/game_text.h"
#include "server/rooms/room.h"
#include "server/rooms/room_event.h"
#include "tests/online/support/room_history.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tessarin::server {
namespace {

using online::CloseReason;
using online::Move;
using online::MoveRequest;
using online::RoomPhase;
using online::testing::journaled_room;
using online::testing::NoDeals;
using online::testing::steps;

RoomEvent event(std::int64_t number, EventKind kind, int player = 0) {
    RoomEvent e;
    e.number = number;
    e.kind = kind;
    e.player = player;
    return e;
}

void expect_same_room(const Room& live, const Room& rebuilt, const std::string& when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(rebuilt.events(), live.events());
    EXPECT_EQ(rebuilt.phase(), live.phase());
    EXPECT_EQ(rebuilt.number(), live.number());
    EXPECT_EQ(rebuilt.state(), live.state());
    for (int p = 1; p <= 2; ++p) {
        EXPECT_EQ(rebuilt.seated(p), live.seated(p)) << "player " << p;
        EXPECT_EQ(rebuilt.connected(p), live.connected(p)) << "player " << p;
        EXPECT_EQ(rebuilt.name(p), live.name(p)) << "player " << p;
        EXPECT_EQ(rebuilt.pace(p) == live.pace(p), true) << "player " << p << "'s pace";
        EXPECT_EQ(rebuilt.away_since(p), live.away_since(p)) << "player " << p;
    }
}

// A room played through a series, and beside it a room rebuilt from the first one's events
// as their text, applied as they come.
class RebuiltRoomTest : public ::testing::Test {
protected:
    // Carries the events made since the last call over to the rebuilt room (through their
    // text) and checks that it sends what the live room sent and ends up the same.
    void follow(const std::string& what) {
        Outbox rebuilt_out;
        for (const RoomEvent& e : journal) {
            const std::string text = event_text(e);
            const std::optional<RoomEvent> read = parse_event(text);
            ASSERT_TRUE(read.has_value()) << "unreadable: " << text;
            ASSERT_EQ(*read, e) << text;
            ASSERT_EQ(rebuilt.apply(*read, rebuilt_out), Applied::applied) << what << ": " << text;
        }
        journal.clear();
        EXPECT_EQ(rebuilt_out, out) << what << ": the rebuilt room sent other messages";
        expect_same_room(live, rebuilt, what);
        out.clear();
    }
    // A move the room refuses: answered to its sender alone, and no event.
    void refused(int player, Move move, std::int64_t number, online::Refusal why) {
        const std::int64_t events = live.events();
        Outbox answer;
        live.move(player, MoveRequest{number, move}, now, answer);
        EXPECT_EQ(live.events(), events);
        ASSERT_EQ(answer.size(), 2U);
        EXPECT_EQ(answer[0], (Outgoing{player, online::Refused{number, why}}));
        EXPECT_EQ(answer[1], (Outgoing{player, online::full_state(live.state(), live.number())}));
    }
    void step(int player, Move move, std::int64_t number) {
        now += Millis{10};
        live.move(player, MoveRequest{number, move}, now, out);
    }

    std::vector<RoomEvent> journal;
    rules::SeededRandom deals{11};
    Outbox out;
    Room live = journaled_room(deals, journal, out);
    NoDeals no_deals;
    Room rebuilt{no_deals};
    Millis now{5'000};
};

TEST_F(RebuiltRoomTest, EveryChangeOfASeriesRebuildsTheSameRoomAndTheSameMessages) {
    follow("the deal");
    live.set_name(1, "Ada Lovelace", out);
    follow("a name while waiting");
    ASSERT_TRUE(live.join(out));
    follow("the join");

    // Steps in a burst: those beyond the pace are refused, and the pace must be rebuilt as it
    // was.
    for (int i = 0; i < kStepBurst; ++i) {
        live.move(1, MoveRequest{live.number() + 1, Move::left}, now, out);
    }
    ASSERT_EQ(live.number(), kStepBurst);
    refused(1, Move::left, live.number() + 1, online::Refusal::pace);
    follow("a burst of steps");

    live.connection_lost(2, now, out);
    follow("a connection lost");
    refused(live.state().am_zug, Move::take, live.number() + 1, online::Refusal::not_playing);
    follow("a move while away");
    ASSERT_TRUE(live.reconnect(2, out));
    follow("the seat back");

    // Two games to their end, each ending with a new deal; a stale number now and then.
    rules::SeededRandom choices{4};
    while (live.state().spiel < 3) {
        const int player = live.state().am_zug;
        const bool on_stone = live.state().feld(live.state().spalte, live.state().zeile) != 0;
        const bool take = on_stone && choices.below(2) == 0;
        const Move move = take ? Move::take : player == 1 ? Move::right : Move::down;
        if (choices.below(10) == 0) {
            refused(player, move, live.number(), online::Refusal::stale);
        }
        now += Millis{300};
        step(player, move, live.number() + 1);
        follow("move " + std::to_string(live.number()));
        if (HasFatalFailure()) {
            return;
        }
    }
    live.set_name(2, "Zoë", out);
    follow("a name while playing");
    live.leave(2, out);
    follow("the close");
    EXPECT_EQ(rebuilt.phase(), RoomPhase::closed);
}

TEST(RoomEventText, EachKindReadsBackAsWritten) {
    RoomEvent deal = event(1, EventKind::open);
    deal.deal = online::FullState{0, std::string(64, 'c'), 3, 4, 1, 0, 0, 2, 5, 1, 3};
    RoomEvent name = event(3, EventKind::name, 2);
    name.name = "Zoë 100%";
    RoomEvent lost = event(4, EventKind::lost, 1);
    lost.at = Millis{1'700'000'000'123};
    RoomEvent step = event(6, EventKind::move, 2);
    step.at = Millis{12};
    step.move = {41, Move::down};
    RoomEvent last_take = step;
    last_take.move = {42, Move::take};
    last_take.deal = deal.deal;
    last_take.deal->number = 42;
    RoomEvent closed = event(9, EventKind::close);
    closed.why = CloseReason::timeout;

    const std::vector<std::pair<RoomEvent, std::string>> cases = {
        {deal, "e=1 open; state n=0 b=" + std::string(64, 'c') +
                   " c=3 r=4 t=1 p1=0 p2=0 lv=2 sp=5 gw=1 vl=3"},
        {event(2, EventKind::join), "e=2 join"},
        {name, "e=3 name p=2; name n=Zoë%20100%25"},
        {lost, "e=4 lost p=1 at=1700000000123"},
        {event(5, EventKind::back, 1), "e=5 back p=1"},
        {step, "e=6 move p=2 at=12; move n=41 m=D"},
        {last_take, "e=6 move p=2 at=12; move n=42 m=T; state n=42 b=" + std::string(64, 'c') +
                        " c=3 r=4 t=1 p1=0 p2=0 lv=2 sp=5 gw=1 vl=3"},
        {closed, "e=9 close why=timeout"},
    };
    for (const auto& [event, text] : cases) {
        EXPECT_EQ(event_text(event), text);
        const std::optional<RoomEvent> read = parse_event(text);
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_EQ(*read, event) << text;
    }
}

TEST(RoomEventText, LinesThatNoEventMakesAreRefused) {
    const std::string board(64, 'c');
    const std::string deal = "state n=0 b=" + board + " c=3 r=4 t=1 p1=0 p2=0 lv=1 sp=1 gw=0 vl=0";
    const std::vector<std::string> bad = {
        "",
        "e=2",
        "join",
        "e=0 join",                                 // events count from 1
        "e=02 join",                                // not as written
        "e=-2 join",                                //
        "e=2 join ",                                // a space too many
        "e=2  join",                                //
        "e=2 sit",                                  // no such kind
        "e=2 join p=1",                             // a field the kind has not
        "e=3 back",                                 // a field missing
        "e=3 back p=3",                             // no such seat
        "e=3 back p=0",                             //
        "e=4 lost p=1",                             //
        "e=4 lost at=5 p=1",                        // fields out of order
        "e=4 lost p=1 at=5x",                       //
        "e=4 lost p=1 at=-0",                       //
        "e=3 name p=1",                             // the name missing
        "e=3 name p=1; name n=",                    // an empty name
        "e=3 name p=1; name n=a%0Ab",               // a control character
        "e=3 name p=1; move n=1 m=L",               // the wrong message
        "e=6 move p=1 at=5",                        // the move missing
        "e=6 move p=1 at=5; move n=7 m=X",          //
        "e=6 move p=1 at=5; move n=7 m=T; " + deal, // the deal's number is not the move's
        "e=6 move p=1 at=5; move n=0 m=T; " + deal + "; " + deal,
        "e=1 open",                    // the deal missing
        "e=1 open; " + deal + ";",     //
        "e=7 close",                   //
        "e=7 close why=none",          // a room closes for a reason
        "e=7 close why=bored",         //
        "e=7 close why=left; " + deal, // a message the kind has not
        "e=9223372036854775808 join",  // beyond the range
    };
    for (const std::string& text : bad) {
        EXPECT_FALSE(parse_event(text).has_value()) << "read: " << text;
    }
}

// A room's events: the deal, the join and six steps.
std::vector<RoomEvent> a_few_moves(rules::RandomSource& deals) {
    std::vector<RoomEvent> events;
    Outbox out;
    Room room = journaled_room(deals, events, out);
    room.join(out);
    Millis now{1000};
    steps(room, 6, now, Millis{500}, out);
    return events;
}

TEST(RoomEventOrder, ALogReadTwiceOrWithAGapAppliesEachEventOnceAndInOrder) {
    rules::SeededRandom deals{3};
    const std::vector<RoomEvent> events = a_few_moves(deals);
    ASSERT_EQ(events.size(), 8U); // the deal, the join, six steps

    NoDeals no_deals;
    Room rebuilt(no_deals);
    Outbox out;
    EXPECT_EQ(rebuilt.phase(), RoomPhase::closed) << "a room without its deal takes changes";
    EXPECT_FALSE(rebuilt.join(out));
    EXPECT_EQ(rebuilt.apply(events[1], out), Applied::gap);
    for (std::size_t i = 0; i < 5; ++i) {
        ASSERT_EQ(rebuilt.apply(events[i], out), Applied::applied) << i;
    }
    // The log read again from the start (a reader that lost its place), and a tail that
    // skips one: the applied ones are ignored, the one after the gap waits.
    const Outbox before = out;
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(rebuilt.apply(events[i], out), Applied::duplicate) << i;
    }
    EXPECT_EQ(rebuilt.apply(events[6], out), Applied::gap);
    EXPECT_EQ(out, before) << "an event not applied sent something";
    EXPECT_EQ(rebuilt.events(), 5);
    for (std::size_t i = 5; i < events.size(); ++i) {
        ASSERT_EQ(rebuilt.apply(events[i], out), Applied::applied) << i;
    }
    EXPECT_EQ(rebuilt.number(), 6);
}

TEST(RoomEventOrder, EventsThatCannotFollowTheHistoryAreNotApplied) {
    rules::SeededRandom deals{3};
    const std::vector<RoomEvent> events = a_few_moves(deals);
    NoDeals no_deals;
    Room rebuilt(no_deals);
    Outbox out;
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        ASSERT_EQ(rebuilt.apply(events[i], out), Applied::applied) << i;
    }
    const RoomEvent next = events.back(); // a step of the player to move
    ASSERT_EQ(next.kind, EventKind::move);

    const auto changed = [&](auto edit) {
        RoomEvent e = next;
        edit(e);
        return e;
    };
    const struct {
        const char* what;
        RoomEvent event;
    } cases[] = {
        {"the other player's move", changed([](RoomEvent& e) { e.player = 3 - e.player; })},
        {"a step off the mover's line",
         changed([](RoomEvent& e) { e.move.move = e.player == 1 ? Move::up : Move::left; })},
        {"a move number skipped", changed([](RoomEvent& e) { ++e.move.number; })},
        {"a step that says it ended the game",
         changed([&](RoomEvent& e) { e.deal = online::full_state(rebuilt.state(), 7); })},
        {"a second deal", changed([&](RoomEvent& e) {
             e.kind = EventKind::open;
             e.deal = online::full_state(rebuilt.state(), 0);
         })},
        {"a second join", changed([](RoomEvent& e) { e.kind = EventKind::join; })},
        {"a seat back that is no seat", changed([](RoomEvent& e) {
             e.kind = EventKind::back;
             e.player = 0;
         })},
        {"a name no screen may show", changed([](RoomEvent& e) {
             e.kind = EventKind::name;
             e.name = "a\nb";
         })},
        {"a close without a reason", changed([](RoomEvent& e) { e.kind = EventKind::close; })},
    };
    const Outbox before = out;
    const rules::GameState state = rebuilt.state();
    for (const auto& c : cases) {
        EXPECT_EQ(rebuilt.apply(c.event, out), Applied::invalid) << c.what;
    }
    EXPECT_EQ(out, before) << "an invalid event sent something";
    EXPECT_EQ(rebuilt.state(), state);
    EXPECT_EQ(rebuilt.events(), next.number - 1);
    EXPECT_EQ(rebuilt.apply(next, out), Applied::applied) << "the room no longer takes its log";

    // Once closed, the room takes nothing but is still known to have closed.
    RoomEvent left = event(next.number + 1, EventKind::close);
    left.why = CloseReason::left;
    ASSERT_EQ(rebuilt.apply(left, out), Applied::applied);
    RoomEvent again = event(next.number + 2, EventKind::back, 1);
    EXPECT_EQ(rebuilt.apply(again, out), Applied::invalid);
}

// A change tried on a copy leaves the room as it was; its events, applied, do to the room and
// send exactly what the change did on the copy. A refused move makes no event.
TEST(RoomTrial, TheEventsOfATriedChangeAppliedAreThatChange) {
    rules::SeededRandom deals{9};
    Outbox out;
    Room room(deals, out);
    room.join(out);
    out.clear();
    const Millis now{100'000};

    const auto refused = room.trial([&](Room& r, Outbox& o) {
        r.move(2, MoveRequest{room.number() + 1, Move::down}, now, o); // not their turn
    });
    EXPECT_TRUE(refused.events.empty());
    ASSERT_EQ(refused.out.size(), 2U);
    EXPECT_EQ(refused.out[0].message,
              online::Message(online::Refused{room.number() + 1, online::Refusal::turn}));

    const rules::GameState before = room.state();
    for (int i = 0; i < kStepBurst + 2; ++i) {
        const auto burst = room.trial([&](Room& r, Outbox& o) {
            for (int k = 0; k <= i; ++k) {
                r.move(1, MoveRequest{r.number() + 1, Move::left}, now, o);
            }
        });
        EXPECT_EQ(burst.events.size(), static_cast<std::size_t>(std::min(i + 1, kStepBurst)))
            << "the copy's pace is not the room's";
    }
    EXPECT_EQ(room.state(), before);
    EXPECT_EQ(room.events(), 2);

    const auto step = room.trial([&](Room& r, Outbox& o) {
        r.move(1, MoveRequest{r.number() + 1, Move::left}, now, o);
    });
    ASSERT_EQ(step.events.size(), 1U);
    EXPECT_EQ(step.events[0].number, 3);
    ASSERT_EQ(room.apply(step.events[0], out), Applied::applied);
    EXPECT_EQ(out, step.out);
    EXPECT_EQ(room.number(), 1);
}

} // namespace
} // namespace tessarin::server

#include "online/protocol/codec.h"
#include "online/protocol/game_text.h"
#include "rules/deal.h"
#include "rules/rules_step.h"
#include "server/rooms/lobby.h"
#include "server/rooms/room.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tessarin::server {
namespace {

using online::Move;
using online::MoveRequest;
using online::Refusal;
using online::RoomPhase;

// What one seat received, in order.
std::vector<online::Message> to(int player, const Outbox& out) {
    std::vector<online::Message> got;
    for (const Outgoing& o : out) {
        if (o.player == player) {
            got.push_back(o.message);
        }
    }
    return got;
}

// Gives the newest message of type T for this player, or null if there is none. The pointer goes
// into the outbox itself, so it must not be used after out.clear().
template <typename T>
const T* last(int player, const Outbox& out) {
    const T* found = nullptr;
    for (const Outgoing& o : out) {
        if (o.player == player && std::holds_alternative<T>(o.message)) {
            found = &std::get<T>(o.message);
        }
    }
    return found;
}

// Gives each test a room already in play, with player 1 to move. The clock stands still unless a
// test moves it on, so several sends in a row count as arriving at the same instant.
class RoomTest : public ::testing::Test {
protected:
    // A playing room; the dealt board is the seed's.
    void SetUp() override {
        // The constructor has already taken the first seat, so one join fills the room and starts
        // the game. The opening messages are then dropped.
        room.join(out);
        out.clear();
    }
    // The move a player can make right now: steer along their line.
    Move step_for(int player) const { return player == 1 ? Move::right : Move::down; }
    void send(int player, Move move, std::int64_t number) {
        room.move(player, MoveRequest{number, move}, now, out);
    }
    // The next number is the one the room accepts. Tests for stale or future numbers use the other
    // overload.
    void send(int player, Move move) { send(player, move, room.number() + 1); }

    // Both zufall and out must stay declared before room: members are initialised in declaration
    // order, and room's constructor is given both.
    rules::SeededRandom zufall{5};
    Outbox out;
    Room room{zufall, out};
    Millis now{1'000'000};
};

TEST_F(RoomTest, PhasesFromWaitingThroughAwayToClosedAndWhoIsTold) {
    rules::SeededRandom z{1};
    Outbox o;
    Room fresh(z, o);
    EXPECT_EQ(fresh.phase(), RoomPhase::waiting);
    EXPECT_EQ(to(1, o), (std::vector<online::Message>{
                            online::Names{"Spieler 1", "Spieler 2"},
                            online::RoomStatus{RoomPhase::waiting, 0, online::CloseReason::none}}));
    o.clear();
    ASSERT_TRUE(fresh.join(o));
    EXPECT_FALSE(fresh.join(o)) << "a third player found a free seat";
    EXPECT_EQ(fresh.phase(), RoomPhase::playing);
    for (int p = 1; p <= 2; ++p) {
        ASSERT_NE(last<online::FullState>(p, o), nullptr) << "player " << p;
        EXPECT_EQ(online::game_state(*last<online::FullState>(p, o), fresh.state()), fresh.state());
        EXPECT_EQ(last<online::RoomStatus>(p, o)->phase, RoomPhase::playing);
    }

    o.clear();
    fresh.connection_lost(2, Millis{0}, o);
    EXPECT_EQ(fresh.phase(), RoomPhase::away);
    EXPECT_EQ(to(1, o), (std::vector<online::Message>{
                            online::RoomStatus{RoomPhase::away, 2, online::CloseReason::none}}));
    EXPECT_TRUE(to(2, o).empty());

    o.clear();
    ASSERT_TRUE(fresh.reconnect(2, o));
    EXPECT_EQ(fresh.phase(), RoomPhase::playing);
    EXPECT_NE(last<online::FullState>(2, o), nullptr);
    EXPECT_EQ(last<online::RoomStatus>(1, o)->phase, RoomPhase::playing);

    o.clear();
    fresh.set_name(2, "Zoë", o);
    EXPECT_EQ(to(1, o), to(2, o));
    EXPECT_EQ(to(1, o), (std::vector<online::Message>{online::Names{"Spieler 1", "Zoë"}}));

    o.clear();
    fresh.leave(1, o);
    EXPECT_EQ(fresh.phase(), RoomPhase::closed);
    const online::RoomStatus left{RoomPhase::closed, 0, online::CloseReason::left};
    EXPECT_EQ(to(2, o), (std::vector<online::Message>{left}));
    EXPECT_FALSE(fresh.reconnect(2, o));
    EXPECT_FALSE(fresh.join(o));
}

TEST_F(RoomTest, AwaySeatClosesTheRoomExactlyWhenTheResumeWindowEnds) {
    room.connection_lost(1, now, out);
    out.clear();
    // The window's end belongs to the closing side: one millisecond earlier the seat is still
    // kept, at exactly kResumeWindow it is gone.
    room.expire(now + kResumeWindow - Millis{1}, out);
    EXPECT_EQ(room.phase(), RoomPhase::away);
    room.expire(now + kResumeWindow, out);
    EXPECT_EQ(room.phase(), RoomPhase::closed);
    EXPECT_EQ(to(2, out), (std::vector<online::Message>{online::RoomStatus{
                              RoomPhase::closed, 0, online::CloseReason::timeout}}));
}

// A seat's name is chosen once; a name that impersonates or shows nothing is refused, and its
// sender alone is answered with the names as they are.
TEST_F(RoomTest, ANameIsChosenOnceAndOneThatImpersonatesOrVanishesNeverReachesTheOther) {
    const online::Names defaults{"Spieler 1", "Spieler 2"};
    for (const std::string bad :
         {"bad\nname", "\u202Eanna", "\u2067x\u2069", "\u200B\u200B", "   ", "Spieler 2", ""}) {
        SCOPED_TRACE(bad);
        out.clear();
        room.set_name(1, bad, out);
        EXPECT_EQ(room.name(1), "Spieler 1");
        EXPECT_EQ(to(1, out), (std::vector<online::Message>{defaults}));
        EXPECT_TRUE(to(2, out).empty()) << "the refused name reached the other screen";
    }
    const std::int64_t events = room.events();
    out.clear();
    room.set_name(1, "مريم", out);
    EXPECT_EQ(room.events(), events + 1);
    const online::Names chosen{"مريم", "Spieler 2"};
    EXPECT_EQ(to(2, out), (std::vector<online::Message>{chosen}));

    // The same name again (a client resuming sends it once more) changes nothing; another is
    // refused: no renaming in the middle of the game, not even after a lost line.
    out.clear();
    room.set_name(1, "مريم", out);
    EXPECT_TRUE(out.empty());
    room.connection_lost(1, now, out);
    ASSERT_TRUE(room.reconnect(1, out));
    out.clear();
    room.set_name(1, "Anna", out);
    EXPECT_EQ(room.name(1), "مريم");
    EXPECT_EQ(to(1, out), (std::vector<online::Message>{chosen}));
    EXPECT_TRUE(to(2, out).empty());
    EXPECT_EQ(room.events(), events + 3) << "a refused name made an event";
}

// The close timer starts again at each loss: a seat lost, back and lost again has the whole
// window from its last loss.
TEST_F(RoomTest, TheResumeWindowCountsFromTheLastLoss) {
    room.connection_lost(2, now, out);
    ASSERT_TRUE(room.reconnect(2, out));
    const Millis again = now + kResumeWindow / 2;
    room.connection_lost(2, again, out);
    out.clear();
    room.expire(now + kResumeWindow, out);
    EXPECT_EQ(room.phase(), RoomPhase::away) << "closed a window after the first loss";
    room.expire(again + kResumeWindow - Millis{1}, out);
    EXPECT_EQ(room.phase(), RoomPhase::away);
    room.expire(again + kResumeWindow, out);
    EXPECT_EQ(room.phase(), RoomPhase::closed);
}

TEST_F(RoomTest, ALostLineEndsItsSeatOnlyWhileTheSeatIsStillOnIt) {
    // A seat's line number is not 0 while it is connected and grows with each reconnect. That is
    // how a late report about an old line can be told from the loss of the present one.
    const std::int64_t first = room.line(1);
    ASSERT_NE(first, 0);
    ASSERT_TRUE(room.reconnect(1, out)); // resumed on a new line before the old one was missed
    ASSERT_GT(room.line(1), first);

    out.clear();
    const std::int64_t events = room.events();
    room.connection_lost(1, now, out, first); // the old line's end, reported late
    EXPECT_TRUE(room.connected(1));
    EXPECT_EQ(room.events(), events) << "a stale lost made an event";
    EXPECT_TRUE(out.empty());

    room.connection_lost(1, now, out, room.line(1));
    EXPECT_FALSE(room.connected(1));
    room.connection_lost(2, now, out); // no line named: whichever the seat is on
    EXPECT_FALSE(room.connected(2));
    // The two real losses made one event each and the stale one none, so the count rises by
    // exactly 2.
    EXPECT_EQ(room.events(), events + 2);
}

TEST_F(RoomTest, RefusedMovesChangeNothingAndTheSenderGetsWhyAndTheFullState) {
    // Player 1 opens the first game; steering player 2's line on the own turn is refused as
    // across the line, before the rules are asked.
    ASSERT_EQ(room.state().am_zug, 1);
    for (const Move across : {Move::up, Move::down}) {
        out.clear();
        send(1, across);
        ASSERT_NE(last<online::Refused>(1, out), nullptr);
        EXPECT_EQ(last<online::Refused>(1, out)->why, Refusal::line)
            << "player 1 steering a column on their own turn, refused for another reason";
        EXPECT_EQ(room.number(), 0);
    }
    send(1, Move::take); // the pointer's cell is empty after it
    ASSERT_EQ(room.number(), 1);
    const struct {
        const char* what;
        int player;
        Move move;
        std::int64_t number; // 0: the room's next
        Refusal why;
    } cases[] = {
        {"out of turn", 1, Move::right, 0, Refusal::turn},
        {"out of turn, a take", 1, Move::take, 0, Refusal::turn},
        {"across the own line", 2, Move::left, 0, Refusal::line},
        {"stale: the number already played", 2, Move::down, 1, Refusal::stale},
        {"forged: a number from the future", 2, Move::down, 3, Refusal::stale},
        {"the rules refuse: a take on the empty cell", 2, Move::take, 0, Refusal::rules},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const rules::GameState before = room.state();
        out.clear();
        send(c.player, c.move, c.number == 0 ? room.number() + 1 : c.number);
        EXPECT_EQ(room.state(), before);
        EXPECT_EQ(room.number(), 1);
        const std::int64_t sent = c.number == 0 ? 2 : c.number;
        EXPECT_EQ(to(c.player, out), (std::vector<online::Message>{online::Refused{sent, c.why},
                                                                   online::full_state(before, 1)}));
        EXPECT_TRUE(to(3 - c.player, out).empty()) << "the other player was told";
    }

    // A duplicate: the same step sent twice is played once.
    out.clear();
    send(2, Move::down, 2);
    send(2, Move::down, 2);
    EXPECT_EQ(room.number(), 2);
    EXPECT_EQ(last<online::Refused>(2, out)->why, Refusal::stale);

    // Nothing is played while a seat is away.
    room.connection_lost(1, now, out);
    out.clear();
    send(2, Move::down);
    EXPECT_EQ(room.number(), 2);
    EXPECT_EQ(last<online::Refused>(2, out)->why, Refusal::not_playing);
}

TEST_F(RoomTest, StepsBeyondThePaceAreRefusedAndAnHonestPaceNeverIs) {
    // Steering does not pass the turn, so player 1 can send the whole burst alone. As now stands
    // still, nothing is regained between the steps, and the next one is over the limit until
    // kStepInterval has passed.
    for (int i = 0; i < kStepBurst; ++i) {
        send(1, Move::right);
    }
    EXPECT_EQ(room.number(), kStepBurst) << "a burst of steps that arrived together";
    out.clear();
    send(1, Move::right);
    EXPECT_EQ(room.number(), kStepBurst);
    EXPECT_EQ(last<online::Refused>(1, out)->why, Refusal::pace);
    now += kStepInterval;
    send(1, Move::right);
    EXPECT_EQ(room.number(), kStepBurst + 1);

    // One step per 15 ticks of a 240 Hz display for a minute.
    const std::int64_t start = room.number();
    // 15 ticks at 240 Hz are 62.5 ms, rounded up to 63, and 960 such steps fill a minute. The
    // burst is used up beforehand, so the steps must be covered by the time that passes between
    // them.
    for (int i = 1; i <= 960; ++i) {
        now += Millis{63};
        send(1, Move::right);
        ASSERT_EQ(room.number(), start + i) << "step " << i << " refused";
    }
}

// The room plays exactly the rules: a series played through it and through the rules step
// directly, from the same random sequence, stays equal move for move, new deals included, and
// both players' deltas keep a mirror equal too.
TEST(RoomRules, ASeriesThroughTheRoomIsTheRulesStepByStep) {
    // Two generators with one seed: the room and the direct rules must draw the same numbers in
    // the same order, or the next deal differs.
    rules::SeededRandom room_random{77};
    rules::SeededRandom rules_random{77};
    Outbox out;
    Room room(room_random, out);
    room.join(out);
    rules::GameState direct;
    rules::erster_deal(direct, rules_random);
    direct.anzahl_spieler = 2;
    rules::GameState mirror = room.state();
    // The choice of moves has a generator of its own, so it takes no numbers from the deals.
    rules::SeededRandom choices{3};
    Millis now{0};
    int games = 0;
    while (games < 3) {
        const int player = room.state().am_zug;
        // Take when the pointer is on a stone half of the time, else steer.
        const bool take = room.state().feld(room.state().spalte, room.state().zeile) != 0 &&
                          choices.below(2) == 0;
        const Move move = take ? Move::take : player == 1 ? Move::left : Move::up;
        // 300 ms is well above the 63 ms pace that is never refused, so no move here fails for its
        // speed.
        now += Millis{300};
        out.clear();
        room.move(player, MoveRequest{room.number() + 1, move}, now, out);
        ASSERT_EQ(to(1, out), to(2, out));
        ASSERT_EQ(to(1, out).size(), 1U);

        rules::Input input;
        input.button1 = take;
        input.left = move == Move::left;
        input.up = move == Move::up;
        // The direct state has these two fields reset before each step, and sperre is copied from
        // the room afterwards. The comparison therefore says nothing about sperre.
        direct.sperre = 0;
        direct.knopf_loslassen = false;
        rules::Effects effekte;
        if (rules::regelschritt(direct, input, rules_random, effekte)) {
            ++games;
        }
        direct.sperre = room.state().sperre;
        ASSERT_EQ(room.state(), direct);

        // The answer is either a delta to apply or a full state that replaces the mirror. Any
        // other kind makes std::get throw and fails the test.
        const online::Message got = to(1, out).front();
        if (const auto* delta = std::get_if<online::Delta>(&got)) {
            ASSERT_TRUE(online::apply_delta(mirror, *delta));
        } else {
            mirror = online::game_state(std::get<online::FullState>(got), mirror);
        }
        // Copied from the direct state, so these two fields are not checked in the mirror.
        mirror.sperre = direct.sperre;
        mirror.knopf_loslassen = direct.knopf_loslassen;
        ASSERT_EQ(mirror, direct);
    }
    // Three games have ended and the next is already dealt, so the counter stands at 4.
    EXPECT_EQ(room.state().spiel, 4);
}

// A predictable byte source for the lobby's tokens and codes. The counter runs on from one fill to
// the next, so successive tokens differ.
class FixedBytes final : public ByteSource {
public:
    void fill(std::span<std::uint8_t> bytes) override {
        for (auto& b : bytes) {
            // The bytes run 0, 37, 74 and so on, wrapping at 256 (7 * 37 = 259 gives 3). As 37 is
            // odd, all 256 values come up before the sequence repeats.
            b = static_cast<std::uint8_t>(next_++ * 37U);
        }
    }

private:
    unsigned next_ = 0;
};

TEST(Lobby, JoinByTokenOrCodeResumeAndTheCodeThrottle) {
    rules::SeededRandom deals{1};
    FixedBytes bytes;
    Lobby lobby(deals, bytes);
    Outbox out;
    const Seating a = lobby.create(out);
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.message.room_token.size(), 22U); // 128 bits
    EXPECT_TRUE(online::valid_token(a.message.room_token));
    EXPECT_TRUE(online::valid_code(a.message.code));
    EXPECT_NE(a.message.resume_token, a.message.room_token);

    const Seating b = lobby.create(out);
    const Seating by_code = lobby.join_code(b.message.code, "127.0.0.2", Millis{0}, out);
    ASSERT_TRUE(by_code.ok());
    EXPECT_EQ(by_code.seat.room, b.seat.room);
    EXPECT_EQ(by_code.seat.player, 2);
    EXPECT_TRUE(by_code.message.code.empty());
    EXPECT_EQ(lobby.join_code(b.message.code, "127.0.0.2", Millis{0}, out).error,
              online::ErrorCode::no_room)
        << "a code is forgotten once its room is full";
    // The room token still finds the full room, hence room_full, while the forgotten code leads
    // nowhere and gives no_room.
    EXPECT_EQ(lobby.join_token(b.message.room_token, out).error, online::ErrorCode::room_full);

    const Seating by_token = lobby.join_token(a.message.room_token, out);
    ASSERT_TRUE(by_token.ok());
    EXPECT_EQ(by_token.seat.room, a.seat.room);
    EXPECT_EQ(lobby.join_token("AAAAAAAAAAAAAAAAAAAAAA", out).error, online::ErrorCode::no_room);

    const Seating back = lobby.resume(by_token.message.resume_token, out);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.seat.room, a.seat.room);
    EXPECT_EQ(back.seat.player, 2);

    // Ten code tries a minute per address; another address is not held up.
    const Seating c = lobby.create(out);
    // The loop starts at 2 because this address has already made two tries above, one successful
    // and one not; both count. With ten allowed, eight more use them up.
    for (int i = 2; i < kCodeTries; ++i) {
        EXPECT_EQ(lobby.join_code("222222", "127.0.0.2", Millis{1000}, out).error,
                  online::ErrorCode::no_room);
    }
    // The code is right, but the limit is applied all the same. The refused try does not use the
    // code up, as the join from the other address shows.
    EXPECT_EQ(lobby.join_code(c.message.code, "127.0.0.2", Millis{2000}, out).error,
              online::ErrorCode::throttled);
    EXPECT_TRUE(lobby.join_code(c.message.code, "127.0.0.3", Millis{2000}, out).ok());

    // Rooms whose seat stayed away are closed and forgotten, and their tokens with them.
    lobby.room(a.seat.room)->connection_lost(1, Millis{0}, out);
    // The seat was lost at time 0, so kResumeWindow is the first moment at which the room may be
    // closed.
    const auto closed = lobby.expire(kResumeWindow);
    ASSERT_EQ(closed.size(), 1U);
    EXPECT_EQ(closed[0].first, a.seat.room);
    EXPECT_EQ(lobby.room(a.seat.room), nullptr);
    EXPECT_EQ(lobby.resume(by_token.message.resume_token, out).error, online::ErrorCode::no_room);
    // Three rooms were created and one has expired.
    EXPECT_EQ(lobby.rooms(), 2U);
}

} // namespace
} // namespace tessarin::server

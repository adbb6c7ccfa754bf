/*
 * Plays the server to a client Session by hand, with no network and no clock: a scripted line
 * records what the session sends and hands it the messages a test chooses. A Session asks the
 * fixture's maker for a line whenever it connects, so the number of lines made shows how often it
 * tried. Time is the value passed to poll, so pauses and windows are stepped through exactly. A
 * test sets the line's state or its incoming messages first and polls next, because the session
 * notices either one in a poll. The seat tests add a recording keeper to see when a seat is
 * stored, dropped or handed over, and the last test checks the seat's text form.
 */
#include "online/client/session.h"
#include "online/protocol/game_text.h"
#include "online/protocol/move_step.h"
#include "rules/deal.h"
#include "rules/random_source.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tessarin::online {
namespace {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// A line the test plays the server on: what the session sent, what it is to receive, and
// whether it is up.
struct FakeLine final : Line {
    // Does nothing, since a test changes the state and the incoming messages directly between two
    // polls of the session.
    void poll() override {}
    Link link() const override { return state; }
    // Messages sent after the close are dropped, so a Leave found in the record proves it was sent
    // before the line was closed.
    void send(const Message& message) override {
        if (state != Link::closed) {
            sent.push_back(message);
        }
    }
    // The exchange leaves the list empty, so each message is delivered once even if the session
    // polls again.
    std::vector<Message> take_received() override { return std::exchange(incoming, {}); }
    void close() override { state = Link::closed; }
    // The text is fixed so that a test can find it again inside the session's own message for a
    // server it cannot reach.
    std::string error() const override { return "Connection refused"; }
    int close_code() const override { return code; }

    Link state = Link::open;
    // Stays 0 unless a test sets a close code; it must be set before the poll in which the session
    // sees the line closed.
    int code = 0;
    std::vector<Message> sent;
    std::vector<Message> incoming;
};

// The room and resume tokens differ, so a session that sent one in place of the other would fail
// the comparisons.
const std::string kRoom = "AbCdEfGhIjKlMnOpQrStUv";
const std::string kResume = "ZyXwVuTsRqPoNmLkJiHgFe";

// Where a test's session keeps its seat: each seat kept, and how often it was forgotten or
// let go.
struct KeptSeats final : SeatKeeper {
    // Appends rather than replaces: back() is the seat as last stored, and the size tells how
    // often it was stored.
    void keep(const KeptSeat& seat) override { kept.push_back(seat); }
    void forget() override { ++forgotten; }
    void let_go() override { ++let_go_; }

    std::vector<KeptSeat> kept;
    int forgotten = 0;
    int let_go_ = 0;
};

class SessionTest : public ::testing::Test {
protected:
    // Lines the session made, oldest first; kept alive by the session until it makes another.
    std::vector<FakeLine*> lines;
    // The list gets a raw pointer while the session gets the ownership. Tests that make several
    // sessions therefore clear the list before the next one, or it would still hold pointers into
    // sessions already destroyed.
    LineMaker maker() {
        return [this] {
            auto line = std::make_unique<FakeLine>();
            lines.push_back(line.get());
            return line;
        };
    }
    // Needs at least one line made; after a reconnect it means the new line, no longer the lost
    // one.
    FakeLine& line() { return *lines.back(); }
    // Replaces whatever was still waiting on the newest line, then polls once, so the whole batch
    // is handled at one point in time.
    void receive(Session& s, std::vector<Message> messages, Millis at = 0ms) {
        line().incoming = std::move(messages);
        s.poll(at);
    }
    // Keeps the order of sending within the one message type and skips the others, such as the
    // Hello that opens a line.
    template <typename T>
    std::vector<T> sent_of(const FakeLine& l) const {
        std::vector<T> found;
        for (const Message& m : l.sent) {
            if (const T* t = std::get_if<T>(&m)) {
                found.push_back(*t);
            }
        }
        return found;
    }
    // A game both sides play, as the server sends it when the friend joins.
    FullState dealt() {
        // The seed is fixed, so each call deals the same game. Tests rely on that when they
        // compare the game after a resume with the one before it.
        rules::SeededRandom zufall{4};
        rules::GameState state;
        rules::erster_deal(state, zufall);
        return full_state(state, 0);
    }
    // An inviter (player 1) or friend (player 2) past the names, the game on.
    Session playing(int player) {
        // The inviter starts without a Join and the friend with one for the room; the Seat message
        // then fixes the player number.
        Session s(maker(), player == 1 ? std::nullopt : std::optional<Join>(Join{kRoom, ""}), 0ms);
        receive(s, {Hello{}, Seat{player, kRoom, "", kResume}, Names{"Ann", "Bo"}, dealt(),
                    RoomStatus{RoomPhase::playing, 0, CloseReason::none}});
        EXPECT_TRUE(s.set_name(player == 1 ? "Ann" : "Bo"));
        EXPECT_EQ(s.stage(), Stage::playing);
        // Without this empty tick the session could take a key as still held, and the first steer
        // of a test would send nothing.
        s.steer({}); // the Enter of the name is let go
        return s;
    }
};

TEST_F(SessionTest, TheInviterWaitsThenNamesThenPlays) {
    Session s(maker(), std::nullopt, 0ms);
    EXPECT_EQ(s.stage(), Stage::connecting);
    ASSERT_EQ(line().sent.size(), 2u);
    EXPECT_EQ(line().sent[0], Message(Hello{}));
    EXPECT_EQ(line().sent[1], Message(Create{}));

    // The waiting phase comes with the seat, so the inviter sees the code to pass on before there
    // is any game to show.
    receive(s, {Hello{}, Seat{1, kRoom, "ABC234", kResume}, Names{"Spieler 1", "Spieler 2"},
                RoomStatus{RoomPhase::waiting, 0, CloseReason::none}});
    EXPECT_EQ(s.stage(), Stage::waiting);
    EXPECT_EQ(s.room_token(), kRoom);
    EXPECT_EQ(s.code(), "ABC234");

    // The room is already playing, but this player has not chosen a name, so the session stops at
    // the names first.
    receive(s, {Names{"Spieler 1", "Spieler 2"}, dealt(),
                RoomStatus{RoomPhase::playing, 0, CloseReason::none}});
    EXPECT_EQ(s.stage(), Stage::names);

    // Each refused name fails for its own reason: empty, 33 characters long, a control character,
    // a right-to-left override, a zero-width space alone, and the name the other player already
    // shows.
    EXPECT_FALSE(s.set_name(""));
    EXPECT_FALSE(s.set_name(std::string(33, 'x')));
    EXPECT_FALSE(s.set_name("tab\there"));
    EXPECT_FALSE(s.set_name("\u202Eevil"));
    EXPECT_FALSE(s.set_name("\u200B"));
    EXPECT_FALSE(s.set_name("Spieler 2")) << "the friend's default name";
    EXPECT_EQ(s.stage(), Stage::names);
    EXPECT_TRUE(sent_of<SetName>(line()).empty()) << "an invalid name went to the server";

    // The stage changes at once, without waiting for the server; the Names message below then
    // brings both names.
    EXPECT_TRUE(s.set_name("Ann"));
    EXPECT_EQ(s.stage(), Stage::playing);
    EXPECT_EQ(sent_of<SetName>(line()), std::vector<SetName>{SetName{"Ann"}});
    receive(s, {Names{"Ann", "Bo"}});
    EXPECT_EQ(s.own_name(), "Ann");
    EXPECT_EQ(s.friend_name(), "Bo");
}

TEST_F(SessionTest, TheFriendGoesStraightToTheNames) {
    Session s(maker(), Join{"", "ABC234"}, 0ms);
    EXPECT_EQ(line().sent.back(), Message(Join{"", "ABC234"}));
    // The friend's seat carries no code, and the room is playing as soon as the friend is in it,
    // so there is no waiting stage.
    receive(s, {Hello{}, Seat{2, kRoom, "", kResume}, Names{"Ann", "Spieler 2"}, dealt(),
                RoomStatus{RoomPhase::playing, 0, CloseReason::none}});
    EXPECT_EQ(s.stage(), Stage::names);
    EXPECT_EQ(s.player(), 2);
    EXPECT_EQ(s.friend_name(), "Ann");
}

TEST_F(SessionTest, ASeatRefusedOrNeverReachedFailsWithWordsForThePlayer) {
    struct Case {
        std::vector<Message> answer; // empty: the line closes without one
        std::string words;
    };
    // The version error comes without a Hello before it, while the other errors follow one. The
    // last case has no answer at all and checks that the line's own error text reaches the player.
    const Case cases[] = {
        {{Error{ErrorCode::version, 2}}, "please update"},
        {{Hello{}, Error{ErrorCode::no_room, kProtocolVersion}}, "no game for this invite"},
        {{Hello{}, Error{ErrorCode::room_full, kProtocolVersion}}, "two players"},
        {{Hello{}, Error{ErrorCode::throttled, kProtocolVersion}}, "wait a minute"},
        {{Hello{}, Error{ErrorCode::busy, kProtocolVersion}}, "busy"},
        {{}, "cannot be reached: Connection refused"},
    };
    for (const Case& c : cases) {
        lines.clear();
        Session s(maker(), Join{"", "ABC234"}, 0ms);
        // Closed before the first poll, so the session learns of the loss without ever having had
        // a seat.
        if (c.answer.empty()) {
            line().state = Link::closed;
        }
        receive(s, c.answer);
        line().state = Link::closed; // the server ends the line after an error
        // Five seconds is well past the pause after which a lost seat is retried, so a second line
        // would have shown up by now.
        s.poll(5000ms);
        EXPECT_EQ(s.stage(), Stage::failed) << c.words;
        EXPECT_NE(s.message().find(c.words), std::string::npos) << s.message();
        EXPECT_EQ(lines.size(), 1u) << "tried again without a seat: " << c.words;
    }
}

TEST_F(SessionTest, ALostLineIsResumedWithTheSeatsTokenAndTheGameGoesOn) {
    Session s = playing(1);
    const rules::GameState before = s.game().shown();
    line().state = Link::closed;
    // One poll both notices the loss and opens the next line; the first retry does not wait for a
    // pause.
    s.poll(10'000ms);
    EXPECT_TRUE(s.reconnecting());
    ASSERT_EQ(lines.size(), 2u) << "not tried again at once";
    EXPECT_EQ(line().sent, (std::vector<Message>{Hello{}, Resume{kResume}}));

    // Refused again: the next try waits for the pause.
    line().state = Link::closed;
    // The second line was opened at 10,000 ms. At 10,500 ms a third would be too early; at 11,000
    // ms it is due.
    s.poll(10'500ms);
    EXPECT_EQ(lines.size(), 2u) << "tried again without a pause";
    s.poll(11'000ms);
    ASSERT_EQ(lines.size(), 3u);

    // No move goes out while the line is down.
    s.steer({.left = true});
    // The third line counts as open here, because a FakeLine starts that way. The Resume on it is
    // still unanswered, and until it is answered no move may go out.
    EXPECT_TRUE(sent_of<MoveRequest>(line()).empty());

    receive(s,
            {Hello{}, Seat{1, kRoom, "", kResume}, Names{"Ann", "Bo"}, dealt(),
             RoomStatus{RoomPhase::playing, 0, CloseReason::none}},
            12'000ms);
    EXPECT_FALSE(s.reconnecting());
    EXPECT_EQ(s.stage(), Stage::playing);
    // The server deals the same state again, so equality also shows that the left key pressed
    // during the outage was not saved up and played later.
    EXPECT_EQ(s.game().shown(), before);
    EXPECT_EQ(sent_of<SetName>(line()), std::vector<SetName>{SetName{"Ann"}})
        << "the name is not sent again after a resume";
}

TEST_F(SessionTest, OwnMovesTheLostLineLeftUnansweredGoAgainOnceAndOnlyThose) {
    // The server had none of the two moves, or the first (its answer lost with the line).
    for (const std::int64_t applied : {0, 1}) {
        SCOPED_TRACE(applied);
        lines.clear();
        Session s = playing(1);
        s.steer({.left = true});
        // Lets the cool-down after the first move run out with no key held; otherwise the second
        // press would not become a move.
        for (int i = 0; i < rules::kSperreNachZug; ++i) {
            s.steer({});
        }
        s.steer({.left = true});
        const std::vector<MoveRequest> moves = sent_of<MoveRequest>(line());
        ASSERT_EQ(moves.size(), 2u);
        // The server has answered neither move, so this is the session's own picture of the game
        // with both already made.
        const rules::GameState shown = s.game().shown();

        line().state = Link::closed;
        s.poll(1'000ms);
        ASSERT_TRUE(s.reconnecting());
        FullState state = dealt();
        if (applied == 1) {
            // Builds what the server would hold after the first move: the dealt state is unpacked,
            // the player count set to two, and one step to the left applied.
            rules::GameState after = game_state(state, rules::GameState{});
            after.anzahl_spieler = 2;
            rules::SeededRandom unused{1};
            after = step_move(after, Move::left, unused).after;
            state = full_state(after, 1);
        }
        receive(s,
                {Hello{}, Seat{1, kRoom, "", kResume}, Names{"Ann", "Bo"}, state,
                 RoomStatus{RoomPhase::playing, 0, CloseReason::none}},
                1'000ms);
        EXPECT_FALSE(s.reconnecting());
        // Skipping as many requests as the server had applied leaves exactly those to be repeated,
        // compared whole and in order.
        EXPECT_EQ(sent_of<MoveRequest>(line()),
                  std::vector<MoveRequest>(moves.begin() + applied, moves.end()))
            << "a move went twice or was lost";
        EXPECT_EQ(s.game().shown(), shown) << "the resumed game does not show the own moves";
    }
}

TEST_F(SessionTest, ALineThatStaysDownEndsTheGameWhenTheServerNoLongerKeepsTheSeat) {
    Session s = playing(2);
    line().state = Link::closed;
    s.poll(1'000ms);
    // Every retry is made to fail by closing the newest line just before the poll. The session
    // must keep trying right up to the end of the window.
    for (Millis t = 2'000ms; t < 1'000ms + kResumeWindow; t += kRetryPause) {
        line().state = Link::closed;
        s.poll(t);
        ASSERT_TRUE(s.reconnecting()) << t.count();
    }
    line().state = Link::closed;
    // The window counts from 1,000 ms, when the loss was noticed, not from the latest retry. At
    // exactly that time plus kResumeWindow the game is over.
    s.poll(1'000ms + kResumeWindow);
    EXPECT_FALSE(s.reconnecting());
    EXPECT_EQ(s.stage(), Stage::closed);
    EXPECT_NE(s.message().find("two minutes"), std::string::npos) << s.message();

    // A resume the server no longer knows ends it as well.
    Session r = playing(1);
    line().state = Link::closed;
    r.poll(1'000ms);
    // A refusal ends the game at once, 100 ms after the loss, without using up the window.
    receive(r, {Error{ErrorCode::no_room, kProtocolVersion}}, 1'100ms);
    EXPECT_EQ(r.stage(), Stage::closed);
    EXPECT_NE(r.message().find("ended"), std::string::npos) << r.message();
}

TEST_F(SessionTest, TheRoomsEndIsToldAndLeavingTellsTheServer) {
    struct Case {
        CloseReason why;
        Stage stage;
        std::string words;
    };
    // The reason decides the stage as well as the words: a friend who left gives Stage::left, from
    // which a new invite is possible, while the other two give Stage::closed.
    const Case cases[] = {
        {CloseReason::left, Stage::left, "friend left"},
        {CloseReason::timeout, Stage::closed, "did not come back"},
        {CloseReason::shutdown, Stage::closed, "shut down"},
    };
    for (const Case& c : cases) {
        lines.clear();
        Session s = playing(2);
        receive(s, {RoomStatus{RoomPhase::closed, 0, c.why}}, 1'000ms);
        EXPECT_EQ(s.stage(), c.stage) << c.words;
        EXPECT_NE(s.message().find(c.words), std::string::npos) << s.message();
        s.poll(5'000ms);
        EXPECT_EQ(lines.size(), 1u) << "a closed room was resumed: " << c.words;
    }

    lines.clear();
    Session s = playing(1);
    receive(s, {RoomStatus{RoomPhase::away, 2, CloseReason::none}});
    EXPECT_TRUE(s.friend_away());
    s.leave();
    // The fake drops what is sent on a closed line, so finding the Leave shows that it went out
    // before the close.
    EXPECT_EQ(sent_of<Leave>(line()).size(), 1u);
    EXPECT_TRUE(s.line_closed());
    s.poll(5'000ms);
    EXPECT_EQ(lines.size(), 1u) << "the line was opened again after leaving";

    // Cancelled before a seat: nothing to leave.
    lines.clear();
    Session c(maker(), std::nullopt, 0ms);
    c.leave();
    EXPECT_TRUE(sent_of<Leave>(line()).empty());
    EXPECT_TRUE(c.line_closed());

    // After the friend left: a new invite is a new room on a new line.
    lines.clear();
    Session f = playing(2);
    receive(f, {RoomStatus{RoomPhase::closed, 0, CloseReason::left}});
    f.new_invite(2'000ms);
    EXPECT_EQ(f.stage(), Stage::connecting);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(line().sent, (std::vector<Message>{Hello{}, Create{}}));
}

TEST_F(SessionTest, KeysMoveAlongTheOwnLineAtTheRulesPace) {
    // Any arrow moves along the player's own line; the friend's line is never asked for.
    struct Case {
        int player;
        rules::Input keys;
        Move move;
    };
    // Each player has one line, and the arrows across it count too. For player 1 up means left and
    // down means right; for player 2 right means down and left means up.
    const Case cases[] = {
        {1, {.left = true}, Move::left},   {1, {.up = true}, Move::left},
        {1, {.right = true}, Move::right}, {1, {.down = true}, Move::right},
        {2, {.down = true}, Move::down},   {2, {.right = true}, Move::down},
        {2, {.up = true}, Move::up},       {2, {.left = true}, Move::up},
    };
    for (const Case& c : cases) {
        lines.clear();
        Session s = playing(c.player);
        if (c.player == 2) { // the friend's turn comes after the inviter's take
            rules::GameState state = s.game().shown();
            // The dealt game starts with player 1 to move, so player 2's keys would be ignored
            // without this newer state, which has number 1.
            state.am_zug = 2;
            receive(s, {full_state(state, 1)});
        }
        s.steer(c.keys);
        const auto moves = sent_of<MoveRequest>(line());
        ASSERT_EQ(moves.size(), 1u) << "player " << c.player;
        EXPECT_EQ(moves[0].move, c.move) << "player " << c.player;
    }

    // Held: once at once, then again after the cool-down, as at one keyboard.
    lines.clear();
    Session s = playing(1);
    // Runs one tick more than the cool-down: the first tick sends a move and the last is just late
    // enough for a second.
    for (int tick = 0; tick <= rules::kSperreNachZug; ++tick) {
        s.steer({.right = true});
    }
    EXPECT_EQ(sent_of<MoveRequest>(line()).size(), 2u);

    // Not the player's turn: nothing; a take needs the button let go since the turn came.
    lines.clear();
    Session t = playing(2);
    // Arrow and button are both held while it is still the other player's turn. The button then
    // stays down until the empty tick further on.
    t.steer({.down = true, .button1 = true});
    EXPECT_TRUE(sent_of<MoveRequest>(line()).empty());
    rules::GameState state = t.game().shown();
    state.am_zug = 2;
    // A take needs something on the field under the cursor, so the row is moved until there is.
    // The step keeps rows within 1 to 8: row 7 goes to 8, and row 8 goes back to 1.
    while (state.feld(state.spalte, state.zeile) == 0) {
        state.zeile = state.zeile % 8 + 1;
    }
    receive(t, {full_state(state, 1)});
    t.steer({.button1 = true});
    EXPECT_TRUE(sent_of<MoveRequest>(line()).empty()) << "a held button took at once";
    t.steer({});
    t.steer({.button1 = true});
    // The state received had number 1, so the request for the next move carries 2.
    EXPECT_EQ(sent_of<MoveRequest>(line()), (std::vector<MoveRequest>{MoveRequest{2, Move::take}}));
}

} // namespace
} // namespace tessarin::online

namespace tessarin::online {
namespace {

// A seat of a session before this one (the page reloaded, the program started again).
KeptSeat kept_seat(int player, const std::string& name) {
    // Player 2 has a code because the friend joined with one. The resumed Seat message brings
    // none, so a session that overwrote the stored code with it would fail the comparison.
    return KeptSeat{"", kRoom, player == 2 ? "ABC234" : "", player, kResume, name};
}

// The same deal as in the fixture, but with number 7, so that a session which started counting
// from 0 again would be noticed.
std::vector<Message> resumed(int player) {
    rules::SeededRandom zufall{4};
    rules::GameState state;
    rules::erster_deal(state, zufall);
    return {Hello{}, Seat{player, kRoom, "", kResume}, Names{"Ann", "Bo"}, full_state(state, 7),
            RoomStatus{RoomPhase::playing, 0, CloseReason::none}};
}

TEST_F(SessionTest, AKeptSeatIsResumedAndGoesOnWhereItWas) {
    struct Case {
        int player;
        std::string name; // empty: the player had not named themselves yet
        Stage stage;
    };
    const Case cases[] = {
        {1, "Ann", Stage::playing},
        {2, "Bo", Stage::playing},
        {2, "", Stage::names},
        {1, "", Stage::names},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "player " << c.player << " '" << c.name << "'");
        lines.clear();
        KeptSeats keeper;
        // Player 2 also passes a Join for the room, yet the kept seat takes precedence: the first
        // request must be the Resume.
        Session s(maker(), c.player == 2 ? std::optional<Join>(Join{kRoom, ""}) : std::nullopt, 0ms,
                  SeatKeeping{&keeper, kept_seat(c.player, c.name), false});
        EXPECT_EQ(line().sent, (std::vector<Message>{Hello{}, Resume{kResume}}))
            << "the kept seat was not asked for first";
        receive(s, resumed(c.player));
        EXPECT_EQ(s.stage(), c.stage) << "a resumed player met the wrong screen";
        EXPECT_EQ(s.game().number(), 7);
        EXPECT_EQ(s.friend_name(), c.player == 1 ? "Bo" : "Ann");
        // The name is sent again although the server's Names already show it; a player who had not
        // chosen one sends nothing and is asked.
        EXPECT_EQ(sent_of<SetName>(line()).size(), c.name.empty() ? 0u : 1u)
            << "the chosen name was not told to the server again";
        ASSERT_FALSE(keeper.kept.empty());
        EXPECT_EQ(keeper.kept.back(), kept_seat(c.player, c.name));
        EXPECT_EQ(lines.size(), 1u);
    }
}

TEST_F(SessionTest, AKeptSeatTheServerNoLongerHasGivesWayToWhatWasAsked) {
    struct Case {
        std::optional<Join> join;
        bool only_resume;
        std::optional<Message> instead; // what the next line asks; none: the game is over
    };
    // The first three cases fall back to the Join or Create the session was started with. The last
    // may do nothing but resume, so the refusal ends it.
    const Case cases[] = {
        {Join{kRoom, ""}, false, Message(Join{kRoom, ""})},
        {Join{"", "ABC234"}, false, Message(Join{"", "ABC234"})},
        {std::nullopt, false, Message(Create{})},
        {std::nullopt, true, std::nullopt},
    };
    for (const Case& c : cases) {
        lines.clear();
        KeptSeats keeper;
        Session s(maker(), c.join, 0ms, SeatKeeping{&keeper, kept_seat(2, "Bo"), c.only_resume});
        // (The session closes that line itself, and lets go of it once it opens another.)
        receive(s, {Hello{}, Error{ErrorCode::no_room, kProtocolVersion}});
        // The refusal came at 0 ms, and this next poll opens the fallback line without the pause
        // used between retries.
        s.poll(100ms);
        EXPECT_EQ(keeper.forgotten, 1) << "the dead seat is still kept";
        if (c.instead) {
            ASSERT_EQ(lines.size(), 2u) << "nothing asked instead";
            EXPECT_EQ(line().sent, (std::vector<Message>{Hello{}, *c.instead}));
            EXPECT_EQ(s.stage(), Stage::connecting);
            // This is a new seat with a new token, so neither the old name nor the old token may
            // carry over.
            receive(s, {Hello{}, Seat{2, kRoom, "", "NewResumeTokenOfTheSeat"}}, 200ms);
            EXPECT_EQ(s.stage(), Stage::names) << "the old name was taken for the new seat";
            ASSERT_FALSE(keeper.kept.empty());
            EXPECT_EQ(keeper.kept.back().resume, "NewResumeTokenOfTheSeat");
        } else {
            EXPECT_EQ(lines.size(), 1u);
            EXPECT_EQ(s.stage(), Stage::closed);
            EXPECT_NE(s.message().find("ended while you were away"), std::string::npos)
                << s.message();
        }
    }
}

TEST_F(SessionTest, AKeptSeatWhoseServerIsNotThereFailsOrIsTriedAgain) {
    // With another way to go (the program started again): told at once, the seat still kept
    // for when the server is back.
    KeptSeats keeper;
    Session s(maker(), std::nullopt, 0ms, SeatKeeping{&keeper, kept_seat(1, "Ann"), false});
    line().state = Link::closed;
    s.poll(100ms);
    EXPECT_EQ(s.stage(), Stage::failed);
    EXPECT_NE(s.message().find("cannot be reached"), std::string::npos) << s.message();
    // Leaving after the failure must not drop the seat either, since the server never said it was
    // gone.
    s.leave();
    EXPECT_EQ(keeper.forgotten, 0) << "a seat the server may still hold was forgotten";

    // Only the seat to go back to (the page reloaded): tried again as a lost line is.
    lines.clear();
    // The last argument is now true: resuming is the only thing this session can do, so an
    // unreachable server means another try rather than a failure.
    Session r(maker(), std::nullopt, 0ms, SeatKeeping{&keeper, kept_seat(1, "Ann"), true});
    line().state = Link::closed;
    r.poll(100ms);
    EXPECT_TRUE(r.reconnecting());
    r.poll(100ms + kRetryPause);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(line().sent, (std::vector<Message>{Hello{}, Resume{kResume}}));
    receive(r, resumed(1), 2'000ms);
    EXPECT_EQ(r.stage(), Stage::playing);
    EXPECT_FALSE(r.reconnecting());
}

TEST_F(SessionTest, TheSeatIsKeptAsItChangesAndForgottenWhenItsGameIsOver) {
    KeptSeats keeper;
    Session s(maker(), Join{"", "ABC234"}, 0ms, SeatKeeping{&keeper, std::nullopt, false});
    EXPECT_TRUE(keeper.kept.empty()) << "a seat kept before the server gave one";
    receive(s, {Hello{}, Seat{2, kRoom, "", kResume}, Names{"Ann", "Spieler 2"}, dealt(),
                RoomStatus{RoomPhase::playing, 0, CloseReason::none}});
    ASSERT_EQ(keeper.kept.size(), 1u);
    // The server calls the player by a default name, but the stored name stays empty, so that a
    // later resume still asks for one.
    EXPECT_EQ(keeper.kept.back(), kept_seat(2, ""));
    ASSERT_TRUE(s.set_name("Bo"));
    EXPECT_EQ(keeper.kept.back(), kept_seat(2, "Bo"));
    EXPECT_EQ(keeper.forgotten, 0);

    // Every end of the game forgets it; the close mark too.
    const std::vector<Message> ends[] = {
        {RoomStatus{RoomPhase::closed, 0, CloseReason::left}},
        {RoomStatus{RoomPhase::closed, 0, CloseReason::timeout}},
        {RoomStatus{RoomPhase::closed, 0, CloseReason::shutdown}},
        {},
    };
    for (const std::vector<Message>& end : ends) {
        lines.clear();
        KeptSeats k;
        Session p(maker(), Join{kRoom, ""}, 0ms, SeatKeeping{&k, std::nullopt, false});
        receive(p, resumed(2));
        ASSERT_TRUE(p.set_name("Bo"));
        if (end.empty()) {
            p.leave();
        } else {
            receive(p, end, 1'000ms);
        }
        EXPECT_EQ(k.forgotten, 1) << "the seat of a game that is over is still kept";
        p.leave();
        // The two entries are the seat when it was given and the seat with its name. Leaving once
        // more after the end must not add a third.
        EXPECT_EQ(k.kept.size(), 2u) << "kept again after the end";
    }
}

TEST_F(SessionTest, ASeatTakenElsewhereStopsHereAndIsLeftToTheOther) {
    KeptSeats keeper;
    Session s(maker(), Join{kRoom, ""}, 0ms, SeatKeeping{&keeper, kept_seat(2, "Bo"), false});
    receive(s, resumed(2));
    ASSERT_EQ(s.stage(), Stage::playing);
    // The close code is what sets this apart from an ordinary lost line, which the session would
    // resume; doing so here would take the seat back again.
    line().code = kCloseSeatTakenElsewhere;
    line().state = Link::closed;
    s.poll(1'000ms);
    s.poll(1'000ms + 5 * kRetryPause);
    EXPECT_EQ(lines.size(), 1u) << "the seat was resumed back from the other window";
    EXPECT_EQ(s.stage(), Stage::closed);
    EXPECT_NE(s.message().find("another window or tab"), std::string::npos) << s.message();
    s.leave();
    EXPECT_TRUE(sent_of<Leave>(line()).empty()) << "the other window's game was left";
    // let_go and forget are told apart because the seat is still in use: this session gives it up,
    // but the game has not ended.
    EXPECT_EQ(keeper.let_go_, 1);
    EXPECT_EQ(keeper.forgotten, 0) << "the other window's seat was forgotten";
}

TEST_F(SessionTest, AProgramThatStopsWhereItIsClosesItsLineWithoutLeavingAndComesBack) {
    // A page that goes (perhaps into the browser's cache, to be shown again).
    KeptSeats keeper;
    Session s(maker(), Join{kRoom, ""}, 0ms, SeatKeeping{&keeper, std::nullopt, false});
    receive(s, resumed(2));
    ASSERT_TRUE(s.set_name("Bo"));
    s.drop_line();
    EXPECT_TRUE(s.line_closed());
    EXPECT_TRUE(sent_of<Leave>(line()).empty()) << "a page that goes left the game";
    EXPECT_EQ(keeper.forgotten, 0);
    // The last poll was at 0 ms, so a minute passes without any. This single poll has to treat the
    // line as lost and open the next one.
    s.poll(60'000ms); // shown again a minute later
    EXPECT_TRUE(s.reconnecting());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(line().sent, (std::vector<Message>{Hello{}, Resume{kResume}}));
    receive(s, resumed(2), 60'100ms);
    EXPECT_EQ(s.stage(), Stage::playing);
    EXPECT_FALSE(s.reconnecting());
}

TEST(KeptSeatText, ReadsBackWhatItWroteAndNothingMalformed) {
    // The name holds a space, an equals sign and a letter outside ASCII, so a reader that split it
    // at the wrong sign would not get it back.
    const KeptSeat seat{"wss://example.org:8443", kRoom, "ABC234", 2, kResume, "Zoë = Bo"};
    EXPECT_EQ(read_kept_seat(kept_seat_text(seat)), seat);
    const KeptSeat unnamed{"127.0.0.1:8625", kRoom, "", 1, kResume, ""};
    EXPECT_EQ(read_kept_seat(kept_seat_text(unnamed)), unnamed);

    const std::string good = kept_seat_text(seat);
    // Changes one place in a good text, so a refusal can be put down to that place. The searched
    // part must occur in it: otherwise find gives npos and replace throws.
    const auto with = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Covers an empty text, another format number, player values out of range or missing, tokens
    // too short or empty, a code with characters that are not accepted, a name too long, an
    // unknown key, a line without an equals sign, and a text cut off before the resume token.
    const std::string bad[] = {
        "",
        with("tessarin-seat 1", "tessarin-seat 2"),
        with("player=2", "player=3"),
        with("player=2", "player="),
        with("resume=" + kResume, "resume=short"),
        with("room=" + kRoom, "room="),
        with("code=ABC234", "code=ABC1O4"),
        with("name=Zoë = Bo", "name=" + std::string(40, 'x')),
        with("server=", "colour="),
        with("code=ABC234\n", "code=ABC234\nno equals sign\n"),
        good.substr(0, good.find("resume=")),
    };
    for (const std::string& text : bad) {
        EXPECT_FALSE(read_kept_seat(text)) << "read back: " << text;
    }
}

} // namespace
} // namespace tessarin::online

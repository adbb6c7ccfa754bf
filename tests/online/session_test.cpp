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
    void poll() override {}
    Link link() const override { return state; }
    void send(const Message& message) override {
        if (state != Link::closed) {
            sent.push_back(message);
        }
    }
    std::vector<Message> take_received() override { return std::exchange(incoming, {}); }
    void close() override { state = Link::closed; }
    std::string error() const override { return "Connection refused"; }

    Link state = Link::open;
    std::vector<Message> sent;
    std::vector<Message> incoming;
};

const std::string kRoom = "AbCdEfGhIjKlMnOpQrStUv";
const std::string kResume = "ZyXwVuTsRqPoNmLkJiHgFe";

class SessionTest : public ::testing::Test {
protected:
    // Lines the session made, oldest first; kept alive by the session until it makes another.
    std::vector<FakeLine*> lines;
    LineMaker maker() {
        return [this] {
            auto line = std::make_unique<FakeLine>();
            lines.push_back(line.get());
            return line;
        };
    }
    FakeLine& line() { return *lines.back(); }
    void receive(Session& s, std::vector<Message> messages, Millis at = 0ms) {
        line().incoming = std::move(messages);
        s.poll(at);
    }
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
        rules::SeededRandom zufall{4};
        rules::GameState state;
        rules::erster_deal(state, zufall);
        return full_state(state, 0);
    }
    // An inviter (player 1) or friend (player 2) past the names, the game on.
    Session playing(int player) {
        Session s(maker(), player == 1 ? std::nullopt : std::optional<Join>(Join{kRoom, ""}), 0ms);
        receive(s, {Hello{}, Seat{player, kRoom, "", kResume}, Names{"Ann", "Bo"}, dealt(),
                    RoomStatus{RoomPhase::playing, 0, CloseReason::none}});
        EXPECT_TRUE(s.set_name(player == 1 ? "Ann" : "Bo"));
        EXPECT_EQ(s.stage(), Stage::playing);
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

    receive(s, {Hello{}, Seat{1, kRoom, "ABC234", kResume}, Names{"Spieler 1", "Spieler 2"},
                RoomStatus{RoomPhase::waiting, 0, CloseReason::none}});
    EXPECT_EQ(s.stage(), Stage::waiting);
    EXPECT_EQ(s.room_token(), kRoom);
    EXPECT_EQ(s.code(), "ABC234");

    receive(s, {Names{"Spieler 1", "Spieler 2"}, dealt(),
                RoomStatus{RoomPhase::playing, 0, CloseReason::none}});
    EXPECT_EQ(s.stage(), Stage::names);

    EXPECT_FALSE(s.set_name(""));
    EXPECT_FALSE(s.set_name(std::string(33, 'x')));
    EXPECT_FALSE(s.set_name("tab\there"));
    EXPECT_FALSE(s.set_name("\u202Eevil"));
    EXPECT_FALSE(s.set_name("\u200B"));
    EXPECT_FALSE(s.set_name("Spieler 2")) << "the friend's default name";
    EXPECT_EQ(s.stage(), Stage::names);
    EXPECT_TRUE(sent_of<SetName>(line()).empty()) << "an invalid name went to the server";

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
        if (c.answer.empty()) {
            line().state = Link::closed;
        }
        receive(s, c.answer);
        line().state = Link::closed; // the server ends the line after an error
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
    s.poll(10'000ms);
    EXPECT_TRUE(s.reconnecting());
    ASSERT_EQ(lines.size(), 2u) << "not tried again at once";
    EXPECT_EQ(line().sent, (std::vector<Message>{Hello{}, Resume{kResume}}));

    // Refused again: the next try waits for the pause.
    line().state = Link::closed;
    s.poll(10'500ms);
    EXPECT_EQ(lines.size(), 2u) << "tried again without a pause";
    s.poll(11'000ms);
    ASSERT_EQ(lines.size(), 3u);

    // No move goes out while the line is down.
    s.steer({.left = true});
    EXPECT_TRUE(sent_of<MoveRequest>(line()).empty());

    receive(s,
            {Hello{}, Seat{1, kRoom, "", kResume}, Names{"Ann", "Bo"}, dealt(),
             RoomStatus{RoomPhase::playing, 0, CloseReason::none}},
            12'000ms);
    EXPECT_FALSE(s.reconnecting());
    EXPECT_EQ(s.stage(), Stage::playing);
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
        for (int i = 0; i < rules::kSperreNachZug; ++i) {
            s.steer({});
        }
        s.steer({.left = true});
        const std::vector<MoveRequest> moves = sent_of<MoveRequest>(line());
        ASSERT_EQ(moves.size(), 2u);
        const rules::GameState shown = s.game().shown();

        line().state = Link::closed;
        s.poll(1'000ms);
        ASSERT_TRUE(s.reconnecting());
        FullState state = dealt();
        if (applied == 1) {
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
    for (Millis t = 2'000ms; t < 1'000ms + kResumeWindow; t += kRetryPause) {
        line().state = Link::closed;
        s.poll(t);
        ASSERT_TRUE(s.reconnecting()) << t.count();
    }
    line().state = Link::closed;
    s.poll(1'000ms + kResumeWindow);
    EXPECT_FALSE(s.reconnecting());
    EXPECT_EQ(s.stage(), Stage::closed);
    EXPECT_NE(s.message().find("two minutes"), std::string::npos) << s.message();

    // A resume the server no longer knows ends it as well.
    Session r = playing(1);
    line().state = Link::closed;
    r.poll(1'000ms);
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
    for (int tick = 0; tick <= rules::kSperreNachZug; ++tick) {
        s.steer({.right = true});
    }
    EXPECT_EQ(sent_of<MoveRequest>(line()).size(), 2u);

    // Not the player's turn: nothing; a take needs the button let go since the turn came.
    lines.clear();
    Session t = playing(2);
    t.steer({.down = true, .button1 = true});
    EXPECT_TRUE(sent_of<MoveRequest>(line()).empty());
    rules::GameState state = t.game().shown();
    state.am_zug = 2;
    while (state.feld(state.spalte, state.zeile) == 0) {
        state.zeile = state.zeile % 8 + 1;
    }
    receive(t, {full_state(state, 1)});
    t.steer({.button1 = true});
    EXPECT_TRUE(sent_of<MoveRequest>(line()).empty()) << "a held button took at once";
    t.steer({});
    t.steer({.button1 = true});
    EXPECT_EQ(sent_of<MoveRequest>(line()), (std::vector<MoveRequest>{MoveRequest{2, Move::take}}));
}

} // namespace
} // namespace tessarin::online

#include "online/client/online_game.h"
#include "online/protocol/game_text.h"
#include "rules/deal.h"
#include "rules/random_source.h"
#include "server/rooms/room.h"

#include <gtest/gtest.h>

namespace tessarin::online {
namespace {

// Both players' games fed from a room as the server would.
class OnlineGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        server::Outbox out;
        room = std::make_unique<server::Room>(zufall, out);
        room->join(out);
        games[0].receive(Seat{1, "AbCdEfGhIjKlMnOpQrStUv", "", "AbCdEfGhIjKlMnOpQrStUw"});
        games[1].receive(Seat{2, "AbCdEfGhIjKlMnOpQrStUv", "", "AbCdEfGhIjKlMnOpQrStUx"});
        deliver(out);
    }
    void deliver(const server::Outbox& out) {
        for (const server::Outgoing& o : out) {
            EXPECT_FALSE(games[o.player - 1].receive(o.message).has_value());
        }
    }
    void send(int player, const MoveRequest& request) {
        server::Outbox out;
        now += server::Millis{300};
        room->move(player, request, now, out);
        deliver(out);
    }

    rules::SeededRandom zufall{9};
    std::unique_ptr<server::Room> room;
    OnlineGame games[2];
    server::Millis now{0};
};

TEST_F(OnlineGameTest, OwnMovesShowAtOnceAndBothSidesEndOnTheServersState) {
    ASSERT_TRUE(games[0].has_state());
    EXPECT_FALSE(games[1].play(Move::down)) << "player 2 moved out of turn";
    EXPECT_FALSE(games[0].play(Move::up)) << "player 1 moved across their line";

    const auto first = games[0].play(Move::right);
    const auto second = games[0].play(Move::right);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->number, first->number + 1);
    EXPECT_NE(games[0].shown().spalte, games[0].confirmed().spalte) << "not shown at once";
    send(1, *first);
    EXPECT_NE(games[0].shown(), games[0].confirmed()) << "the second step vanished meanwhile";
    send(1, *second);
    const auto take = games[0].play(Move::take);
    ASSERT_TRUE(take);
    send(1, *take);
    for (const OnlineGame& g : games) {
        EXPECT_EQ(g.confirmed(), g.shown());
        EXPECT_EQ(digest(g.confirmed()), digest(room->state()));
        EXPECT_EQ(g.number(), room->number());
        EXPECT_EQ(g.drifts(), 0);
    }
}

TEST_F(OnlineGameTest, ADriftedGameAsksForTheFullStateAndARefusalUndoesThePrediction) {
    // Drift: a delta that skips a number.
    Delta skipped = delta_after(room->state(), room->number() + 2, Move::right);
    const auto answer = games[1].receive(skipped);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(std::holds_alternative<SyncRequest>(*answer));
    EXPECT_EQ(games[1].drifts(), 1);

    // A prediction the server refuses (stale: another move came first) is taken back.
    const auto step = games[0].play(Move::right);
    ASSERT_TRUE(step);
    send(1, MoveRequest{step->number, Move::left}); // the same number played otherwise
    send(1, *step);                                 // now stale
    ASSERT_FALSE(games[0].refusals().empty());
    EXPECT_EQ(games[0].refusals().back().why, Refusal::stale);
    EXPECT_EQ(games[0].shown(), games[0].confirmed());
    EXPECT_EQ(digest(games[0].confirmed()), digest(room->state()));
}

// A take that ends the game is not shown before the server deals the next one, but it stays
// unanswered until then: a resume whose full state is from before it sends it again, and no
// second take goes out meanwhile. The deal or a refusal answers it.
TEST(OnlineGameEndingTake, WaitsForTheDealThroughAResumeAndGoesOutOnce) {
    rules::GameState last; // player 1 takes the 7; player 2's column 3 is then empty
    last.feld(3, 5) = 7;
    last.feld(6, 2) = -4;
    last.spalte = 3;
    last.zeile = 5;
    rules::GameState dealt = last;
    dealt.feld(3, 5) = 0;
    dealt.feld(4, 5) = 2;
    dealt.spalte = 4;
    dealt.spiel = 2;
    dealt.gewonnen = 1;

    struct Case {
        const char* answer;
        std::vector<Message> messages;
    };
    const Case cases[] = {
        {"the deal", {full_state(dealt, 41)}},
        {"a refusal", {Refused{41, Refusal::not_playing}, full_state(last, 40)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        OnlineGame g;
        g.receive(Seat{1, "AbCdEfGhIjKlMnOpQrStUv", "", "AbCdEfGhIjKlMnOpQrStUw"});
        g.receive(RoomStatus{RoomPhase::playing});
        g.receive(full_state(last, 40));

        const auto take = g.play(Move::take);
        ASSERT_TRUE(take);
        EXPECT_EQ(take->number, 41);
        EXPECT_EQ(g.shown(), g.confirmed()) << "the game's end was shown before the deal";
        EXPECT_FALSE(g.play(Move::take)) << "a second take went out for the same stone";
        EXPECT_FALSE(g.play(Move::right));

        g.receive(full_state(last, 40)); // a resume: the server has not had the take
        EXPECT_EQ(g.unanswered(), std::vector<MoveRequest>{*take}) << "not sent again";
        EXPECT_FALSE(g.play(Move::take));

        for (const Message& m : c.messages) {
            g.receive(m);
        }
        EXPECT_TRUE(g.unanswered().empty());
        EXPECT_TRUE(g.play(Move::take)) << "the player cannot take again";
    }
}

} // namespace
} // namespace tessarin::online

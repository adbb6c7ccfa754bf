// Requests to a room's authority (server/store/room_asks.h): the answer's text, and against a
// real redis-server on 127.0.0.1 that each test starts, two instances: one adds its players'
// requests, the holder reads them in order, answers on the asking instance's channel and
// deletes them; what a holder left is read by the next.

#include "online/protocol/codec.h"
#include "server/store/room_asks.h"
#include "tests/online/support/redis_loop.h"
#include "tests/online/support/redis_process.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tessarin::server::store {
namespace {

using online::Move;
using online::testing::RedisProcess;

TEST(RoomAnswerText, ReadsBackAsWrittenAndRefusesOtherLines) {
    const online::FullState state{7, std::string(64, 'c'), 3, 4, 2, 5, 1, 1, 1, 0, 0};
    const RoomAnswer done{"00000000000000d4", 3, 12, {}};
    const RoomAnswer refused{
        "00000000000000d4", 4, 12, {online::Refused{8, online::Refusal::stale}, state}};
    const std::vector<std::pair<RoomAnswer, std::string>> cases = {
        {done, "room=00000000000000d4 q=3 e=12"},
        {refused,
         "room=00000000000000d4 q=4 e=12; refused n=8 why=stale; " + online::encode(state)},
    };
    for (const auto& [answer, text] : cases) {
        EXPECT_EQ(answer_text(answer), text);
        const auto read = parse_answer(text);
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_EQ(*read, answer);
    }
    for (const std::string bad : {
             "", "room= q=1 e=2", "room=r q=1", "room=r q=01 e=2", "room=r q=1 e=2 x=3",
             "room=r q=1 e=2;", "room=r q=1 e=2; ", "room=r q=1 e=-2",
             "room=r q=1 e=2; move n=1 m=L", // a message only a client sends
         }) {
        EXPECT_FALSE(parse_answer(bad).has_value()) << bad;
    }
}

// What the holder makes of the asks of other instances, and what it answers.
TEST(RoomAskRequests, EachAskIsItsRequestAndEachDecisionItsAnswer) {
    const auto ask = [](int player, online::Message m, bool lost = false) {
        RoomAsk a;
        a.from = "instance-b";
        a.request = 7;
        a.player = player;
        a.lost = lost;
        a.message = std::move(m);
        return a;
    };
    using Kind = RoomRequest::Kind;
    const struct {
        RoomAsk ask;
        std::optional<Kind> kind;
    } cases[] = {
        {ask(1, online::MoveRequest{4, Move::left}), Kind::move},
        {ask(2, online::SetName{"Bea"}), Kind::name},
        {ask(1, online::Leave{}), Kind::leave},
        {ask(2, online::Join{"TOKENfirst0000000000aa", {}}), Kind::join},
        {ask(1, online::Join{"TOKENfirst0000000000aa", {}}), std::nullopt}, // seat 1 is taken
        {ask(1, online::Resume{"RESUMEfirst1000000000a"}), Kind::resume},
        {ask(2, online::Leave{}, true), Kind::lost},
        {ask(2, online::SyncRequest{}), std::nullopt},
        {ask(2, online::Ping{3}), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto r = request_of(c.ask, Millis{900});
        ASSERT_EQ(r.has_value(), c.kind.has_value()) << online::encode(c.ask.message);
        if (r) {
            EXPECT_EQ(r->kind, *c.kind);
            EXPECT_EQ(r->player, c.ask.player);
            EXPECT_EQ(r->at, Millis{900}) << "the holder's time, not the asker's";
            EXPECT_EQ(r->from, "instance-b");
            EXPECT_EQ(r->id, 7);
        }
    }
    EXPECT_EQ(request_of(ask(1, online::MoveRequest{4, Move::left}), Millis{0})->move,
              (online::MoveRequest{4, Move::left}));
    EXPECT_EQ(request_of(ask(2, online::SetName{"Bea"}), Millis{0})->name, "Bea");
    RoomAsk ended = ask(2, online::Leave{}, true);
    ended.line = 9;
    EXPECT_EQ(request_of(ended, Millis{0})->line, 9) << "the line that ended";

    // Answers: done with events; a refusal's messages to its player alone; a seat not taken.
    Decision moved;
    moved.request = *request_of(ask(1, online::MoveRequest{4, Move::left}), Millis{0});
    moved.events.resize(1);
    moved.accepted = true;
    EXPECT_EQ(answer_of("r", moved, 12), (RoomAnswer{"r", 7, 12, {}}));
    Decision refused;
    refused.request = moved.request;
    const online::Refused why{4, online::Refusal::stale};
    refused.answer = {{1, why}, {2, online::Pong{1}}};
    EXPECT_EQ(answer_of("r", refused, 11), (RoomAnswer{"r", 7, 11, {why}}));
    Decision full;
    full.request = *request_of(ask(2, online::Join{"TOKENfirst0000000000aa", {}}), Millis{0});
    EXPECT_EQ(answer_of("r", full, 11).messages,
              (std::vector<online::Message>{
                  online::Error{online::ErrorCode::room_full, online::kProtocolVersion}}));
    Decision gone;
    gone.request = *request_of(ask(1, online::Resume{"RESUMEfirst1000000000a"}), Millis{0});
    EXPECT_EQ(answer_of("r", gone, 11).messages,
              (std::vector<online::Message>{
                  online::Error{online::ErrorCode::no_room, online::kProtocolVersion}}));
}

class RoomAsksTest : public ::testing::Test {
protected:
    RedisResult add(RoomAsks& asks, const RoomAsk& ask) {
        return loop.await<RedisResult>([&](auto done) { asks.add(ask, done); }, "a request added");
    }
    AsksRead read(RoomAsks& asks) {
        return loop.await<AsksRead>([&](auto done) { asks.read(done); }, "the requests read");
    }
    RoomAsk ask(std::int64_t request, int player, online::Message message) {
        RoomAsk a;
        a.from = "instance-b";
        a.request = request;
        a.player = player;
        a.message = std::move(message);
        return a;
    }

    RedisProcess redis;
    online::testing::RedisLoop loop;
    std::unique_ptr<RedisClient> client_a = loop.ready_client(redis.url());
    std::unique_ptr<RedisClient> client_b = loop.ready_client(redis.url());
};

TEST_F(RoomAsksTest, TheHolderReadsRequestsInOrderAnswersTheAskerAndDeletesThem) {
    const std::string room = "00000000000000e5";
    RoomAsks at_b(*client_b, room);
    RoomAsks at_a(*client_a, room);

    // B hears its answers on its channel.
    RedisSubscriber answers(loop.io, parse_redis_url(redis.url()).url);
    std::vector<RedisMessage> heard;
    answers.on_message([&](const RedisMessage& m) { heard.push_back(m); });
    bool subscribed = false;
    answers.connect([](RedisResult) {});
    answers.subscribe({RoomAsks::channel("instance-b")},
                      [&](RedisResult r) { subscribed = r.ok(); });
    ASSERT_TRUE(loop.run_until([&] { return subscribed; }, "the answers' channel"));

    RoomAsk lost;
    lost.from = "instance-b";
    lost.request = 3;
    lost.player = 1;
    lost.lost = true;
    lost.line = 12;
    const std::vector<RoomAsk> sent = {
        ask(1, 2, online::MoveRequest{5, Move::down}),
        ask(2, 2, online::SetName{"Zoë 100%"}),
        lost,
        ask(4, 1, online::Resume{"RESUMEfirst1000000000a"}),
    };
    for (const RoomAsk& a : sent) {
        const RedisResult r = add(at_b, a);
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_EQ(r.reply.type, ReplyType::bulk) << "no entry ID: " << describe(r.reply);
    }
    EXPECT_GT(loop.call(*client_a, {"PTTL", at_a.key()}).reply.integer, 0)
        << "the requests do not expire";

    const AsksRead got = read(at_a);
    ASSERT_TRUE(got.ok()) << got.error;
    ASSERT_EQ(got.asks.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        RoomAsk expected = sent[i];
        expected.id = got.asks[i].id;
        EXPECT_EQ(got.asks[i], expected) << "request " << i;
    }

    // A handles the first two, answers them and deletes them, then dies; the next holder reads
    // the rest.
    const RoomAnswer answer{room, 1, 9, {}};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(loop.await<RedisResult>([&](auto done) { at_a.remove(got.asks[i].id, done); },
                                            "a request deleted")
                        .ok());
    }
    EXPECT_EQ(loop.await<RedisResult>([&](auto done) { at_a.answer("instance-b", answer, done); },
                                      "an answer")
                  .reply,
              Reply::number(1))
        << "the asking instance did not hear it";
    ASSERT_TRUE(loop.run_until([&] { return !heard.empty(); }, "the answer at B"));
    EXPECT_EQ(parse_answer(heard[0].payload), answer);

    const AsksRead left = read(at_b);
    ASSERT_EQ(left.asks.size(), 2U);
    EXPECT_EQ(left.asks[0].id, got.asks[2].id);
    EXPECT_EQ(left.asks[1].id, got.asks[3].id);

    // An entry no instance added stops the read there.
    loop.call(*client_a, {"XADD", at_a.key(), "*", "from", "x", "q", "1", "p", "3", "m", "leave"});
    EXPECT_FALSE(read(at_a).ok());
}

} // namespace
} // namespace tessarin::server::store

// The Redis clients (server/store/redis_client.h) against a real redis-server on 127.0.0.1
// that each test starts (support/redis_process.h), and against a socket of the test's own
// where Redis cannot be made to misbehave (a reply cut off, garbage, no answer). The
// io_context runs in bounded loops until what is awaited has happened.

#include "server/store/redis_client.h"
#include "tests/online/support/redis_process.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tessarin::server::store {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using online::testing::RedisProcess;
using namespace std::chrono_literals;
using namespace std::string_literals;

// Answers of commands sent in a row: how often each callback was called, and what with.
struct Answers {
    // Entry i counts the calls of callback i; 0 means not answered yet, and more than 1 would be a
    // callback called twice.
    std::vector<int> calls;
    std::vector<RedisResult> results;
    std::vector<std::size_t> order; // indexes in the order their callbacks came

    // Makes room for index i and returns a callback that records into it. The callback keeps
    // `this` and the index, not a reference to an element, so a later at() may resize the vectors
    // under callbacks already handed out. The Answers object itself must stay where it is until
    // the last of them has been called.
    RedisCallback at(std::size_t i) {
        if (calls.size() <= i) {
            calls.resize(i + 1);
            results.resize(i + 1);
        }
        return [this, i](RedisResult r) {
            ++calls[i];
            results[i] = std::move(r);
            order.push_back(i);
        };
    }
    // True also when no callback was ever handed out, so take the callbacks first. A callback
    // called twice still counts as called here; tests that care compare `calls` with exact
    // numbers.
    bool all_called() const {
        for (const int n : calls) {
            if (n == 0) {
                return false;
            }
        }
        return true;
    }
};

// Each test gets its own Redis and its own io_context. Callbacks run only while the test's thread
// is inside the loop or inside a client call that answers directly, so they can write to the
// test's locals without a lock.
class RedisClientTest : public ::testing::Test {
protected:
    // Runs the loop until `done` holds; at the deadline a failure naming `what`.
    bool run_until(const std::function<bool()>& done, const std::string& what,
                   std::chrono::milliseconds limit = 20s) {
        const auto deadline = Clock::now() + limit;
        // `done` is asked before the deadline is looked at, so a condition met in the last slice
        // still counts. It is called between slices, never from inside a handler, which is why a
        // `done` may itself run the loop, as await_blocked_clients does.
        while (!done()) {
            if (Clock::now() > deadline) {
                ADD_FAILURE() << "timed out after " << limit.count() << " ms waiting for " << what;
                return false;
            }
            io.run_for(5ms);
            // An io_context that runs out of work stops, and from then on run_for would return at
            // once without running new handlers. The restart lets work added later, by `done` for
            // example, be picked up.
            if (io.stopped()) {
                io.restart();
            }
        }
        return true;
    }

    // Lets the loop run for a while (to see that nothing more happens, or to pace a poll).
    void run_for(std::chrono::milliseconds time) {
        // The pending timer also gives the loop something to wait for, so run_until sleeps in its
        // slices instead of spinning when the clients are idle.
        net::steady_timer timer(io, time);
        bool fired = false;
        timer.async_wait([&](boost::system::error_code) { fired = true; });
        run_until([&] { return fired; }, "a timer", time + 10s);
    }

    // A URL that does not parse is a failure that does not end the test: whatever the parser
    // returned is still handed on.
    RedisUrl url_of(const RedisProcess& r) const {
        const ParsedRedisUrl parsed = parse_redis_url(r.url());
        EXPECT_TRUE(parsed.error.empty()) << parsed.error;
        return parsed.url;
    }

    // A client, connected and ready (a test failure otherwise).
    std::unique_ptr<RedisClient> ready_client(RedisUrl url, RedisOptions options = {}) {
        // The client is returned even when the connection failed or timed out. The failure is
        // already recorded then, and the test goes on to its own checks.
        auto client = std::make_unique<RedisClient>(io, std::move(url), options);
        bool ready = false;
        client->connect([&](RedisResult r) {
            EXPECT_TRUE(r.ok()) << to_string(r.error) << ": " << r.message;
            ready = true;
        });
        run_until([&] { return ready; }, "the client to connect");
        return client;
    }

    // One command, its answer awaited.
    RedisResult call(RedisClient& client, std::vector<std::string> args) {
        // Copied before `args` is moved into the command, because the timeout message needs the
        // name afterwards. An empty command is allowed and has an empty name.
        const std::string name = args.empty() ? "" : args.front();
        bool done = false;
        RedisResult result;
        client.command(std::move(args), [&](RedisResult r) {
            result = std::move(r);
            done = true;
        });
        // If the wait times out, the caller gets a default RedisResult next to the recorded
        // failure.
        run_until([&] { return done; }, "the answer to " + name);
        return result;
    }

    // Polls INFO until Redis holds `n` clients blocked (BLPOP, XREAD BLOCK).
    void await_blocked_clients(RedisClient& probe, int n) {
        // The line end is part of the search text, so that waiting for 1 does not match a count
        // such as 10 or 12.
        const std::string line = "blocked_clients:" + std::to_string(n) + "\r\n";
        run_until(
            [&] {
                // The probe must be a client that is not blocked itself: INFO sent behind a BLPOP
                // on the same connection would wait for that BLPOP.
                const RedisResult info = call(probe, {"INFO", "clients"});
                if (info.reply.text.find(line) != std::string::npos) {
                    return true;
                }
                run_for(5ms);
                return false;
            },
            line);
    }

    // Declared before the io_context, so it is destroyed after it. The clients are locals of the
    // tests and go before both.
    RedisProcess redis;
    net::io_context io;
};

TEST_F(RedisClientTest, PipelinedCommandsAreAnsweredInOrder) {
    RedisClient client(io, url_of(redis));
    bool ready = false;
    client.connect([&](RedisResult r) {
        ASSERT_TRUE(r.ok()) << r.message;
        // The result of connect() carries the reply to the PING that ends the handshake.
        EXPECT_TRUE(r.reply.is_string("PONG"));
        ready = true;
    });
    // Sent before the connection is ready: they go out after the PING, all in one pipeline.
    Answers answers;
    constexpr std::size_t kRounds = 200;
    // One MiB, so that one request and one reply are far larger than the small ones queued around
    // them.
    const std::string big(1u << 20, 'b');
    // The s suffix keeps the leading zero byte, which a plain C string would end at. The rest
    // looks like protocol text, so the value survives only if its length decides where it ends,
    // not its line breaks.
    const std::string binary = "\0\r\n*1\r\n$x"s;
    for (std::size_t i = 0; i < kRounds; ++i) {
        // Each round takes three indexes in sending order: round 2 uses 6, 7 and 8. The four
        // commands after the loop take 600 to 603.
        client.command({"SET", "k" + std::to_string(i), std::to_string(i)}, answers.at(3 * i));
        client.command({"INCR", "counter"}, answers.at(3 * i + 1));
        client.command({"GET", "k" + std::to_string(i)}, answers.at(3 * i + 2));
    }
    client.command({"SET", "big", big}, answers.at(3 * kRounds));
    client.command({"GET", "big"}, answers.at(3 * kRounds + 1));
    client.command({"SET", binary, binary}, answers.at(3 * kRounds + 2));
    client.command({"GET", binary}, answers.at(3 * kRounds + 3));
    // 200 rounds of 3 make 600, the four large and binary commands make 604, and the client's own
    // PING counts as one more: 605. Nothing has been answered, as the loop has not run yet.
    EXPECT_EQ(client.pending(), 3 * kRounds + 4 + 1);
    ASSERT_TRUE(run_until([&] { return answers.all_called(); }, "every answer"));
    EXPECT_TRUE(ready);
    EXPECT_EQ(client.state(), RedisState::ready);
    EXPECT_EQ(client.pending(), 0u);

    for (std::size_t i = 0; i < answers.order.size(); ++i) {
        // Replies carry no identifier and are matched by position alone, so the callbacks must
        // come in exactly the order of sending. ASSERT stops at the first mismatch, since one slip
        // would shift every answer after it.
        ASSERT_EQ(answers.order[i], i) << "answers out of order";
        ASSERT_EQ(answers.calls[i], 1);
        ASSERT_TRUE(answers.results[i].ok()) << answers.results[i].message;
    }
    for (std::size_t i = 0; i < kRounds; ++i) {
        EXPECT_TRUE(answers.results[3 * i].reply.is_string("OK"));
        // The counter does not exist at first and INCR starts it from 0, so round 0 answers 1 and
        // round 199 answers 200.
        EXPECT_EQ(answers.results[3 * i + 1].reply,
                  Reply::number(static_cast<std::int64_t>(i + 1)));
        EXPECT_EQ(answers.results[3 * i + 2].reply, Reply::bulk_string(std::to_string(i)));
    }
    EXPECT_EQ(answers.results[3 * kRounds + 1].reply.text, big);
    EXPECT_EQ(answers.results[3 * kRounds + 3].reply, Reply::bulk_string(binary));
}

TEST_F(RedisClientTest, ErrorRepliesAreErrorsAndThePipelineGoesOn) {
    auto client = ready_client(url_of(redis));
    Answers answers;
    client->command({"SET", "name", "alice"}, answers.at(0));
    // INCR on a value that is not a number makes Redis answer with an error, while the command
    // itself is well formed.
    client->command({"INCR", "name"}, answers.at(1));
    client->command({"NOSUCHCOMMAND"}, answers.at(2));
    client->command({"GET", "name"}, answers.at(3));
    ASSERT_TRUE(run_until([&] { return answers.all_called(); }, "every answer"));
    EXPECT_TRUE(answers.results[0].ok());
    EXPECT_EQ(answers.results[1].error, RedisErrc::redis);
    EXPECT_TRUE(answers.results[1].message.starts_with("ERR value is not an integer"))
        << answers.results[1].message;
    // The error reply is kept in the result too, beside the error code and the message.
    EXPECT_TRUE(answers.results[1].reply.is_error());
    EXPECT_EQ(answers.results[2].error, RedisErrc::redis);
    EXPECT_TRUE(answers.results[2].message.starts_with("ERR unknown command"))
        << answers.results[2].message;
    // The right value after two errors shows that each error used up one place in the queue and no
    // more.
    EXPECT_EQ(answers.results[3].reply, Reply::bulk_string("alice"));
    EXPECT_EQ(client->state(), RedisState::ready);

    // What this client does not send is refused at once, without a word to Redis.
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{}, {"SUBSCRIBE", "room:1"}, {"psubscribe", "x*"}}) {
        bool called = false;
        client->command(bad, [&](RedisResult r) {
            EXPECT_EQ(r.error, RedisErrc::bad_command) << r.message;
            called = true;
        });
        // Checked without running the loop: the callback has to be called inside command(). The
        // list covers an empty command and both subscribing commands, one in lower case, so the
        // name is matched without regard to case.
        EXPECT_TRUE(called);
    }
    EXPECT_EQ(call(*client, {"PING"}).reply, Reply::simple_string("PONG"));
}

TEST_F(RedisClientTest, StreamIsARoomLog) {
    auto client = ready_client(url_of(redis));
    // With * Redis chooses the entry's id and returns it, which is the only way the test learns
    // the ids it compares later.
    const RedisResult first = call(*client, {"XADD", "room:7", "*", "seat", "1", "move", "right"});
    const RedisResult second = call(*client, {"XADD", "room:7", "*", "seat", "2", "move", "take"});
    ASSERT_TRUE(first.ok() && second.ok()) << first.message << second.message;
    ASSERT_EQ(first.reply.type, ReplyType::bulk);
    const std::string id1 = first.reply.text;
    const std::string id2 = second.reply.text;

    // Builds the reply shape of one stream entry: its id, then one flat array in which field names
    // and values alternate.
    const auto entry = [](const std::string& id, const std::string& seat, const std::string& move) {
        return Reply::array({Reply::bulk_string(id),
                             Reply::array({Reply::bulk_string("seat"), Reply::bulk_string(seat),
                                           Reply::bulk_string("move"), Reply::bulk_string(move)})});
    };
    const RedisResult range = call(*client, {"XRANGE", "room:7", "-", "+"});
    EXPECT_EQ(range.reply, Reply::array({entry(id1, "1", "right"), entry(id2, "2", "take")}))
        << describe(range.reply);

    // Reads everything after id 0. XREAD can read several streams, so its reply has one more level
    // than XRANGE: for each stream a pair of its name and its entries.
    const RedisResult read = call(*client, {"XREAD", "COUNT", "10", "STREAMS", "room:7", "0"});
    EXPECT_EQ(read.reply, Reply::array({Reply::array({Reply::bulk_string("room:7"),
                                                      Reply::array({entry(id1, "1", "right"),
                                                                    entry(id2, "2", "take")})})}))
        << describe(read.reply);

    // Another instance waits for what follows the last entry it has; a move wakes it.
    auto listener = ready_client(url_of(redis));
    Answers waiting;
    // Waiting from id2, not from "whatever is newest", means an entry added before the XREAD
    // arrives would not be missed. The block of 10 s is shorter than the 20 s of run_until, so an
    // XREAD that is never woken is answered before the wait gives up.
    listener->command({"XREAD", "BLOCK", "10000", "STREAMS", "room:7", id2}, waiting.at(0));
    // Without this wait the XADD could reach Redis first, and the XREAD would find the entry there
    // instead of being woken by it.
    await_blocked_clients(*client, 1);
    const RedisResult third = call(*client, {"XADD", "room:7", "*", "seat", "1", "move", "take"});
    ASSERT_TRUE(run_until([&] { return waiting.all_called(); }, "the blocked XREAD"));
    EXPECT_EQ(waiting.results[0].reply,
              Reply::array({Reply::array({Reply::bulk_string("room:7"),
                                          Reply::array({entry(third.reply.text, "1", "take")})})}))
        << describe(waiting.results[0].reply);
}

TEST_F(RedisClientTest, LeaseWithSetNxPx) {
    auto a = ready_client(url_of(redis));
    auto b = ready_client(url_of(redis));
    // Taken before the command is sent, so the lease starts no earlier than this and the time
    // measured from here cannot come out shorter than the lease because of the network.
    const auto set_at = Clock::now();
    EXPECT_TRUE(
        call(*a, {"SET", "lease:room:7", "instance-a", "NX", "PX", "1000"}).reply.is_string("OK"));
    // Held: the second SET NX gets nothing.
    EXPECT_EQ(call(*b, {"SET", "lease:room:7", "instance-b", "NX", "PX", "1000"}).reply,
              Reply::null_bulk());
    EXPECT_EQ(call(*b, {"GET", "lease:room:7"}).reply, Reply::bulk_string("instance-a"));
    const RedisResult ttl = call(*b, {"PTTL", "lease:room:7"});
    // PTTL answers with a negative number for a key that is missing or has no expiry, so a
    // positive one proves that the lease both exists and will end.
    EXPECT_GT(ttl.reply.integer, 0);
    EXPECT_LE(ttl.reply.integer, 1000);

    // Only the holder renews it.
    const std::string renew = "if redis.call('GET', KEYS[1]) == ARGV[1] then "
                              "return redis.call('PEXPIRE', KEYS[1], ARGV[2]) else return 0 end";
    EXPECT_EQ(call(*b, {"EVAL", renew, "1", "lease:room:7", "instance-b", "1000"}).reply,
              Reply::number(0));
    const auto renewed_at = Clock::now();
    EXPECT_EQ(call(*a, {"EVAL", renew, "1", "lease:room:7", "instance-a", "1000"}).reply,
              Reply::number(1));
    EXPECT_GE(call(*a, {"PTTL", "lease:room:7"}).reply.integer, 1);

    // Not renewed again, it expires, and the other takes it over.
    run_until(
        [&] {
            if (call(*b, {"GET", "lease:room:7"}).reply.is_null()) {
                return true;
            }
            run_for(10ms);
            return false;
        },
        "the lease to expire");
    // The renewal gave the lease a fresh 1000 ms, so it must not be gone much sooner than that; 50
    // ms are left for differences between the two clocks.
    EXPECT_GE(Clock::now() - renewed_at, 950ms);
    EXPECT_GE(Clock::now() - set_at, 950ms);
    // A longer lease this time, so that it cannot run out before the other client reads it.
    EXPECT_TRUE(
        call(*b, {"SET", "lease:room:7", "instance-b", "NX", "PX", "5000"}).reply.is_string("OK"));
    EXPECT_EQ(call(*a, {"GET", "lease:room:7"}).reply, Reply::bulk_string("instance-b"));
}

TEST_F(RedisClientTest, EvalCompareAndDelete) {
    auto client = ready_client(url_of(redis));
    // Same pattern as the renewal: compare and delete in one step, so an instance whose lease has
    // expired cannot delete the lease of its successor.
    const std::string release = "if redis.call('GET', KEYS[1]) == ARGV[1] then "
                                "return redis.call('DEL', KEYS[1]) else return 0 end";
    call(*client, {"SET", "lease:room:9", "instance-a"});
    // Not the holder: nothing deleted.
    EXPECT_EQ(call(*client, {"EVAL", release, "1", "lease:room:9", "instance-b"}).reply,
              Reply::number(0));
    EXPECT_EQ(call(*client, {"GET", "lease:room:9"}).reply, Reply::bulk_string("instance-a"));
    // The holder lets go.
    EXPECT_EQ(call(*client, {"EVAL", release, "1", "lease:room:9", "instance-a"}).reply,
              Reply::number(1));
    EXPECT_EQ(call(*client, {"GET", "lease:room:9"}).reply, Reply::null_bulk());
    // Releasing twice does no harm: for a missing key GET gives the script false, which equals no
    // string, and the script returns 0.
    EXPECT_EQ(call(*client, {"EVAL", release, "1", "lease:room:9", "instance-a"}).reply,
              Reply::number(0));

    // An error raised inside a script reaches the caller like any other error reply. The 0 says
    // that no keys follow.
    const RedisResult broken = call(*client, {"EVAL", "return redis.call('NOPE')", "0"});
    EXPECT_EQ(broken.error, RedisErrc::redis);
    EXPECT_FALSE(broken.message.empty());
    // A script's table comes back as an array.
    EXPECT_EQ(call(*client, {"EVAL", "return {1, 'two', {3}}", "0"}).reply,
              Reply::array(
                  {Reply::number(1), Reply::bulk_string("two"), Reply::array({Reply::number(3)})}));
}

TEST_F(RedisClientTest, PublishSubscribeAcrossTwoClients) {
    // Subscribing happens on a client class of its own, because a connection in subscribed mode is
    // sent messages at any time, not only answers to commands.
    RedisSubscriber subscriber(io, url_of(redis));
    std::vector<RedisMessage> messages;
    subscriber.on_message([&](const RedisMessage& m) { messages.push_back(m); });
    Answers answers;
    subscriber.connect(answers.at(0));
    // Called before the connection is up, like the commands of a RedisClient: the requests wait
    // and go out once it is ready.
    subscriber.subscribe({"room:1", "room:2"}, answers.at(1));
    subscriber.psubscribe({"room:*"}, answers.at(2));
    ASSERT_TRUE(run_until([&] { return answers.all_called(); }, "the subscriptions"));
    EXPECT_EQ(answers.calls, (std::vector<int>{1, 1, 1}));
    // Redis confirms every channel separately, yet the callback is called once, with the last
    // confirmation: room:2 and a running total of 2. The pattern then makes the total 3.
    EXPECT_EQ(answers.results[1].reply,
              Reply::array({Reply::bulk_string("subscribe"), Reply::bulk_string("room:2"),
                            Reply::number(2)}));
    EXPECT_EQ(answers.results[2].reply,
              Reply::array({Reply::bulk_string("psubscribe"), Reply::bulk_string("room:*"),
                            Reply::number(3)}));

    auto publisher = ready_client(url_of(redis));
    const std::string binary = "move\0\r\n*2"s;
    // PUBLISH returns deliveries, not clients: room:1 reaches this one subscriber by its channel
    // and again by the pattern, which makes 2. The lobby matches neither, and room:3 matches only
    // the pattern.
    EXPECT_EQ(call(*publisher, {"PUBLISH", "room:1", "a"}).reply, Reply::number(2));
    EXPECT_EQ(call(*publisher, {"PUBLISH", "lobby", "x"}).reply, Reply::number(0));
    EXPECT_EQ(call(*publisher, {"PUBLISH", "room:2", binary}).reply, Reply::number(2));
    EXPECT_EQ(call(*publisher, {"PUBLISH", "room:3", "c"}).reply, Reply::number(1));
    // 2 + 0 + 2 + 1 deliveries from the four PUBLISH commands.
    ASSERT_TRUE(run_until([&] { return messages.size() >= 5; }, "five messages"));
    const auto is = [](const RedisMessage& m, const std::string& pattern,
                       const std::string& channel, const std::string& payload) {
        return m.pattern == pattern && m.channel == channel && m.payload == payload;
    };
    // Where a channel and a pattern both match, the channel's copy comes first. An empty pattern
    // marks a message that came through a plain subscription.
    EXPECT_TRUE(is(messages[0], "", "room:1", "a"));
    EXPECT_TRUE(is(messages[1], "room:*", "room:1", "a"));
    EXPECT_TRUE(is(messages[2], "", "room:2", binary));
    EXPECT_TRUE(is(messages[3], "room:*", "room:2", binary));
    EXPECT_TRUE(is(messages[4], "room:*", "room:3", "c"));

    // Still answering in subscribed mode; then fewer subscriptions.
    Answers more;
    subscriber.ping(more.at(0));
    subscriber.unsubscribe({"room:1"}, more.at(1));
    subscriber.punsubscribe({"room:*"}, more.at(2));
    ASSERT_TRUE(run_until([&] { return more.all_called(); }, "PING and the unsubscriptions"));
    // In subscribed mode Redis answers PING with an array of two, not with the simple PONG of a
    // normal connection.
    EXPECT_EQ(more.results[0].reply,
              Reply::array({Reply::bulk_string("pong"), Reply::bulk_string("")}));
    // Of the three subscriptions only room:2 is left, hence the total of 1.
    EXPECT_EQ(more.results[2].reply,
              Reply::array({Reply::bulk_string("punsubscribe"), Reply::bulk_string("room:*"),
                            Reply::number(1)}));
    EXPECT_EQ(call(*publisher, {"PUBLISH", "room:1", "gone"}).reply, Reply::number(0));
    EXPECT_EQ(call(*publisher, {"PUBLISH", "room:2", "d"}).reply, Reply::number(1));
    ASSERT_TRUE(run_until([&] { return messages.size() >= 6; }, "the sixth message"));
    EXPECT_TRUE(is(messages[5], "", "room:2", "d"));
    // "gone" was published before "d" and would have arrived before it, so exactly six messages
    // means that it was not delivered.
    EXPECT_EQ(messages.size(), 6u);

    bool refused = false;
    subscriber.subscribe({}, [&](RedisResult r) { refused = r.error == RedisErrc::bad_command; });
    // An empty list is refused inside the call, without the loop running.
    EXPECT_TRUE(refused);
}

TEST_F(RedisClientTest, SelectOnConnect) {
    RedisUrl three = url_of(redis);
    three.db = 3;
    auto in_three = ready_client(three);
    auto in_zero = ready_client(url_of(redis));
    call(*in_three, {"SET", "where", "three"});
    // Each database has its own keys, so the miss in database 0 shows that the other client really
    // wrote to database 3.
    EXPECT_EQ(call(*in_zero, {"GET", "where"}).reply, Reply::null_bulk());
    EXPECT_EQ(call(*in_three, {"GET", "where"}).reply, Reply::bulk_string("three"));

    RedisUrl bad = url_of(redis);
    bad.db = 1000;
    RedisClient client(io, bad);
    Answers answers;
    client.connect(answers.at(0));
    // Queued behind a handshake that will fail. It is never carried out, and its callback gets the
    // same error code as the one of connect().
    client.command({"GET", "where"}, answers.at(1));
    ASSERT_TRUE(run_until([&] { return answers.all_called(); }, "SELECT 1000 refused"));
    EXPECT_EQ(answers.results[0].error, RedisErrc::rejected);
    // The message names the step that failed and then quotes Redis, so a wrong database can be
    // told from a wrong password, though both give `rejected`.
    EXPECT_NE(answers.results[0].message.find("SELECT 1000 refused: ERR DB index is out of range"),
              std::string::npos)
        << answers.results[0].message;
    EXPECT_EQ(answers.results[1].error, RedisErrc::rejected);
    EXPECT_EQ(client.state(), RedisState::failed);
}

TEST_F(RedisClientTest, AuthWithTheRightAndAWrongPassword) {
    RedisProcess secured("s3cret-pw");
    // The URL of a process started with a password contains that password; the variants below are
    // copies with one field changed.
    const RedisUrl right = url_of(secured);
    ASSERT_EQ(right.password, "s3cret-pw");
    auto client = ready_client(right);
    call(*client, {"SET", "k", "v"});
    EXPECT_EQ(call(*client, {"GET", "k"}).reply, Reply::bulk_string("v"));

    RedisUrl acl = right; // AUTH user password, the ACL form
    // The built-in user that a plain server password belongs to, so both forms of AUTH must be
    // accepted.
    acl.user = "default";
    auto acl_client = ready_client(acl);
    EXPECT_EQ(call(*acl_client, {"GET", "k"}).reply, Reply::bulk_string("v"));

    RedisUrl wrong = right;
    wrong.password = "wrong-pw";
    RedisClient refused(io, wrong);
    Answers answers;
    refused.connect(answers.at(0));
    refused.command({"GET", "k"}, answers.at(1));
    ASSERT_TRUE(run_until([&] { return answers.all_called(); }, "AUTH refused"));
    EXPECT_EQ(answers.calls, (std::vector<int>{1, 1}));
    EXPECT_EQ(answers.results[0].error, RedisErrc::rejected);
    EXPECT_NE(answers.results[0].message.find("AUTH refused: WRONGPASS"), std::string::npos)
        << answers.results[0].message;
    EXPECT_EQ(answers.results[1].error, RedisErrc::rejected);
    EXPECT_EQ(refused.state(), RedisState::failed);
    // Error texts tend to end up in logs, so neither the password that was sent nor the real one
    // may appear in the message or in last_error().
    for (const std::string& text : {answers.results[0].message, refused.last_error()}) {
        EXPECT_EQ(text.find("wrong-pw"), std::string::npos) << text;
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    }

    RedisUrl none = right;
    // Without a password the handshake has no AUTH step, so Redis refuses the first command that
    // needs a login, which is the PING.
    none.password.clear();
    RedisClient anonymous(io, none);
    Answers noauth;
    anonymous.connect(noauth.at(0));
    ASSERT_TRUE(run_until([&] { return noauth.all_called(); }, "PING refused"));
    EXPECT_EQ(noauth.results[0].error, RedisErrc::rejected);
    EXPECT_NE(noauth.results[0].message.find("PING refused: NOAUTH"), std::string::npos)
        << noauth.results[0].message;
}

TEST_F(RedisClientTest, ConnectionRefused) {
    std::uint16_t port = 0;
    {
        // Port 0 lets the system pick a free port. The acceptor closes at the end of the block, so
        // after that nothing listens on the number it leaves behind.
        tcp::acceptor probe(io, {net::ip::make_address("127.0.0.1"), 0});
        port = probe.local_endpoint().port();
    }
    RedisUrl url;
    url.port = port;
    RedisClient client(io, url);
    Answers answers;
    client.connect(answers.at(0));
    client.command({"PING"}, answers.at(1));
    ASSERT_TRUE(run_until([&] { return answers.all_called(); }, "the refusal"));
    // Time for a second call to show itself, which the exact counts below would catch.
    run_for(50ms);
    EXPECT_EQ(answers.calls, (std::vector<int>{1, 1}));
    EXPECT_EQ(answers.results[0].error, RedisErrc::refused);
    EXPECT_EQ(answers.results[1].error, RedisErrc::refused);
    EXPECT_NE(answers.results[0].message.find("connection refused"), std::string::npos);
    EXPECT_EQ(client.state(), RedisState::failed);
    // Ended: no more commands, at once.
    bool called = false;
    // A command queued before the failure got `refused`, the reason of the failure; one sent after
    // it gets `not_connected`.
    client.command({"PING"}, [&](RedisResult r) {
        EXPECT_EQ(r.error, RedisErrc::not_connected);
        called = true;
    });
    EXPECT_TRUE(called);
}

TEST_F(RedisClientTest, ConnectTimeoutWhenNothingAnswers) {
    // Listens (the system completes the TCP handshake) but never accepts nor answers.
    tcp::acceptor silent(io, {net::ip::make_address("127.0.0.1"), 0});
    RedisUrl url;
    // A name, so that looking it up is part of this connect.
    url.host = "localhost";
    url.port = silent.local_endpoint().port();
    RedisClient client(io, url, RedisOptions{300ms});
    Answers answers;
    const auto start = Clock::now();
    client.connect(answers.at(0));
    client.command({"PING"}, answers.at(1));
    ASSERT_TRUE(run_until([&] { return answers.all_called(); }, "the connect timeout"));
    // The limit is 300 ms; the lower bound of 250 ms leaves room for timer rounding and still
    // rules out an error that comes at once.
    EXPECT_GE(Clock::now() - start, 250ms);
    EXPECT_EQ(answers.results[0].error, RedisErrc::timeout) << answers.results[0].message;
    EXPECT_EQ(answers.results[1].error, RedisErrc::timeout);
    EXPECT_EQ(client.state(), RedisState::failed);
}

TEST_F(RedisClientTest, CommandsBeforeConnectAndConnectTwice) {
    RedisClient client(io, url_of(redis));
    bool early = false;
    // Before connect() there is nothing to queue behind, so the command is refused inside the
    // call. After connect() the same command would wait for the connection.
    client.command({"PING"}, [&](RedisResult r) { early = r.error == RedisErrc::not_connected; });
    EXPECT_TRUE(early);
    bool ready = false;
    client.connect([&](RedisResult r) { ready = r.ok(); });
    bool twice = false;
    // The second connect() is refused through its own callback, and the first carries on
    // undisturbed, as the wait below shows.
    client.connect([&](RedisResult r) { twice = r.error == RedisErrc::not_connected; });
    EXPECT_TRUE(twice);
    ASSERT_TRUE(run_until([&] { return ready; }, "the connection"));
}

// Closed or destroyed with commands pending: each callback gets `aborted` once, before close()
// or the destructor returns, and nothing is called after.
TEST_F(RedisClientTest, ClosingWithCommandsPending) {
    // A second connection for INFO, because the one under test is about to be blocked.
    auto probe = ready_client(url_of(redis));
    auto client = ready_client(url_of(redis));
    Answers answers;
    // A timeout of 0 blocks without limit, and Redis handles the commands of one connection in
    // order, so the PING and the GET behind it stay pending as well.
    client->command({"BLPOP", "never", "0"}, answers.at(0));
    client->command({"PING"}, answers.at(1));
    client->command({"GET", "k"}, answers.at(2));
    // Makes sure that Redis has taken the BLPOP, so close() meets a command in progress and not
    // one still waiting to be sent.
    await_blocked_clients(*probe, 1);
    client->close();
    EXPECT_EQ(answers.calls, (std::vector<int>{1, 1, 1}));
    for (const RedisResult& r : answers.results) {
        EXPECT_EQ(r.error, RedisErrc::aborted) << r.message;
    }
    EXPECT_EQ(client->state(), RedisState::closed);
    client->close(); // again: nothing more
    // Lets the handlers of the cancelled socket operations run, to see that none of them calls a
    // callback again.
    run_for(100ms);
    EXPECT_EQ(answers.calls, (std::vector<int>{1, 1, 1}));

    // Destroyed by the callback of its first answer, with two more pending.
    auto doomed = ready_client(url_of(redis));
    Answers last;
    auto first = last.at(0);
    // The answer is recorded before the reset, because the destructor calls the other two
    // callbacks from within this one. The client must be able to return from a callback that has
    // destroyed it.
    doomed->command({"PING"}, [&](RedisResult r) {
        first(std::move(r));
        doomed.reset();
    });
    doomed->command({"BLPOP", "never", "0"}, last.at(1));
    doomed->command({"PING"}, last.at(2));
    ASSERT_TRUE(run_until([&] { return last.all_called(); }, "the callbacks"));
    EXPECT_FALSE(doomed);
    EXPECT_TRUE(last.results[0].ok());
    EXPECT_EQ(last.results[1].error, RedisErrc::aborted);
    EXPECT_EQ(last.results[2].error, RedisErrc::aborted);
    run_for(100ms);
    EXPECT_EQ(last.calls, (std::vector<int>{1, 1, 1}));

    // Closed while connecting.
    auto early = std::make_unique<RedisClient>(io, url_of(redis));
    Answers connecting;
    early->connect(connecting.at(0));
    early->command({"PING"}, connecting.at(1));
    // The loop has not run since connect(), so nothing can have been answered, and both callbacks
    // must be called by the destructor.
    early.reset();
    EXPECT_EQ(connecting.calls, (std::vector<int>{1, 1}));
    EXPECT_EQ(connecting.results[0].error, RedisErrc::aborted);
    run_for(100ms);
    EXPECT_EQ(connecting.calls, (std::vector<int>{1, 1}));
}

// Redis stops mid-session: every pending callback gets the error once, the client says the
// line is lost; Redis started again on the same port: a new client with the same URL works.
TEST_F(RedisClientTest, RedisStoppedAndRestarted) {
    auto probe = ready_client(url_of(redis));
    auto client = ready_client(url_of(redis));
    int lost = 0;
    RedisResult lost_with;
    // The result is copied because the handler only gets a reference to it.
    client->on_lost([&](const RedisResult& r) {
        ++lost;
        lost_with = r;
    });
    RedisSubscriber subscriber(io, url_of(redis));
    int subscriber_lost = 0;
    subscriber.on_lost([&](const RedisResult&) { ++subscriber_lost; });
    Answers subscribed;
    subscriber.connect(subscribed.at(0));
    subscriber.subscribe({"room:1"}, subscribed.at(1));
    ASSERT_TRUE(run_until([&] { return subscribed.all_called(); }, "the subscription"));

    Answers answers;
    client->command({"BLPOP", "never", "0"}, answers.at(0));
    client->command({"PING"}, answers.at(1));
    // Stuck behind the BLPOP like the PING, so this INCR gets the error although Redis never
    // carried it out.
    client->command({"INCR", "n"}, answers.at(2));
    await_blocked_clients(*probe, 1);
    ASSERT_EQ(redis.stop(), 0) << redis.log();

    // Waits for all three kinds of news and so assumes nothing about whether the callbacks or
    // on_lost come first.
    ASSERT_TRUE(run_until([&] { return answers.all_called() && lost > 0 && subscriber_lost > 0; },
                          "the pending callbacks and the news of the lost line"));
    run_for(100ms);
    EXPECT_EQ(answers.calls, (std::vector<int>{1, 1, 1}));
    for (const RedisResult& r : answers.results) {
        EXPECT_EQ(r.error, RedisErrc::lost) << r.message;
    }
    // Once for the connection, not once for each of the three commands that failed with it.
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(subscriber_lost, 1);
    EXPECT_EQ(lost_with.error, RedisErrc::lost);
    EXPECT_EQ(client->state(), RedisState::lost);
    EXPECT_EQ(subscriber.state(), RedisState::lost);
    EXPECT_NE(client->last_error().find("connection lost"), std::string::npos)
        << client->last_error();
    bool refused = false;
    client->command({"PING"},
                    [&](RedisResult r) { refused = r.error == RedisErrc::not_connected; });
    // A lost client refuses commands at once instead of queueing them for a later connection.
    EXPECT_TRUE(refused);

    // While it is down, a new client is refused.
    RedisClient down(io, client->url(), client->options());
    Answers while_down;
    down.connect(while_down.at(0));
    ASSERT_TRUE(run_until([&] { return while_down.all_called(); }, "the refusal"));
    EXPECT_EQ(while_down.results[0].error, RedisErrc::refused);

    redis.start();
    auto again = ready_client(client->url(), client->options());
    EXPECT_EQ(call(*again, {"INCR", "n"}).reply, Reply::number(1)); // nothing kept: --save ''
    EXPECT_EQ(again->state(), RedisState::ready);
}

// The test's own socket plays Redis, to do what Redis will not.
class FakeRedisTest : public RedisClientTest {
protected:
    // A client connected to the fake, its PING answered.
    std::unique_ptr<RedisClient> connected() {
        // The accept is pending before the client connects and completes when receive() runs the
        // loop. It takes one connection only.
        acceptor.async_accept(peer, [&](boost::system::error_code ec) { accepted = !ec; });
        RedisUrl url;
        url.port = acceptor.local_endpoint().port();
        auto client = std::make_unique<RedisClient>(io, url);
        bool ready = false;
        client->connect([&](RedisResult r) {
            EXPECT_TRUE(r.ok()) << r.message;
            ready = true;
        });
        // Set after connect() but before the loop runs again, so no loss can slip past it.
        client->on_lost([&](const RedisResult& r) {
            ++lost;
            lost_with = r;
        });
        // The PING as Redis receives it: an array of 1 element, a string of 4 bytes. The client is
        // not ready until this has been answered.
        receive("*1\r\n$4\r\nPING\r\n");
        send("+PONG\r\n");
        run_until([&] { return ready; }, "the client to be ready");
        return client;
    }
    // Waits for exactly these bytes from the client.
    void receive(const std::string& expected) {
        // available() only counts the bytes and takes none. `accepted` is asked first because the
        // peer socket is not open before that. Once enough bytes are there, the blocking read
        // below returns without needing the loop; bytes beyond the expected ones stay for the next
        // receive().
        run_until([&] { return accepted && peer.available() >= expected.size(); }, expected);
        std::string got(expected.size(), '\0');
        net::read(peer, net::buffer(got));
        EXPECT_EQ(got, expected);
    }
    // Blocks the thread that also runs the client, which is fine for these short replies: they fit
    // into the socket buffer without the client reading.
    void send(const std::string& bytes) { net::write(peer, net::buffer(bytes)); }

    // Port 0 again, so that tests running side by side do not compete for one number.
    tcp::acceptor acceptor{io, {net::ip::make_address("127.0.0.1"), 0}};
    tcp::socket peer{io};
    bool accepted = false;
    int lost = 0;
    RedisResult lost_with;
};

TEST_F(FakeRedisTest, LineLostMidReply) {
    auto client = connected();
    Answers answers;
    client->command({"GET", "a"}, answers.at(0));
    client->command({"GET", "b"}, answers.at(1));
    client->command({"GET", "c"}, answers.at(2));
    // The fake replies only after all three commands have arrived, so its bytes cannot be taken
    // for a reply nobody asked for.
    receive(encode_command({"GET", "a"}) + encode_command({"GET", "b"}) +
            encode_command({"GET", "c"}));
    // A whole reply "x", then one that announces 10 bytes and delivers 3.
    send("$1\r\nx\r\n$10\r\nabc");
    ASSERT_TRUE(run_until([&] { return answers.calls[0] == 1; }, "the first answer"));
    EXPECT_EQ(answers.results[0].reply, Reply::bulk_string("x"));
    // Gives the client time to read the 3 bytes, which must not be passed on as a short answer.
    run_for(20ms);
    EXPECT_EQ(answers.calls, (std::vector<int>{1, 0, 0})); // the second is not whole
    peer.close();
    ASSERT_TRUE(run_until([&] { return answers.all_called() && lost > 0; }, "the lost line"));
    run_for(50ms);
    EXPECT_EQ(answers.calls, (std::vector<int>{1, 1, 1}));
    // The second command had part of its reply and the third had none; both get the same error,
    // and the partial text is dropped.
    EXPECT_EQ(answers.results[1].error, RedisErrc::lost);
    EXPECT_EQ(answers.results[2].error, RedisErrc::lost);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(client->state(), RedisState::lost);
}

TEST_F(FakeRedisTest, GarbageEndsTheConnection) {
    auto client = connected();
    Answers answers;
    client->command({"GET", "a"}, answers.at(0));
    client->command({"GET", "b"}, answers.at(1));
    receive(encode_command({"GET", "a"}) + encode_command({"GET", "b"}));
    // A string length of almost 100 billion. The client must refuse it on the header alone;
    // waiting for the announced bytes would leave both commands hanging.
    send("$99999999999\r\n");
    ASSERT_TRUE(run_until([&] { return answers.all_called(); }, "the protocol error"));
    EXPECT_EQ(answers.results[0].error, RedisErrc::protocol);
    EXPECT_NE(answers.results[0].message.find("over the cap"), std::string::npos)
        << answers.results[0].message;
    // After a reply that cannot be parsed there is no telling where the next one starts, so the
    // commands behind it fail too.
    EXPECT_EQ(answers.results[1].error, RedisErrc::protocol);
    // There is no separate wait for on_lost here, so it has to come in the same stretch of the
    // loop as the callbacks.
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(lost_with.error, RedisErrc::protocol);
    // `lost` and not `failed`: the tests see `failed` only where the connection never became
    // ready.
    EXPECT_EQ(client->state(), RedisState::lost);
}

TEST_F(FakeRedisTest, AReplyNobodyAskedFor) {
    auto client = connected();
    // A well-formed reply while nothing is pending. As replies are matched by position, keeping it
    // would give the next command this answer and shift all that follow, so the client ends the
    // connection.
    send("+OK\r\n");
    ASSERT_TRUE(run_until([&] { return lost > 0; }, "the protocol error"));
    EXPECT_EQ(lost_with.error, RedisErrc::protocol);
    EXPECT_EQ(client->state(), RedisState::lost);
}

} // namespace
} // namespace tessarin::server::store

// Two tessarin-server instances sharing their rooms through one redis-server that keeps its
// data on disk, all on 127.0.0.1, with scripted players: players at different instances play
// one room; an instance killed mid-game leaves its room to the other, which tells the other
// player that the line is gone, and where its player resumes with no move lost or doubled; a short
// code works through any instance, once; while Redis restarts the game pauses, then goes on
// where it was; and a series played across an instance's restart ends with the same counts on
// both sides.

#include "tests/online/support/redis_process.h"
#include "tests/online/support/server_process.h"
#include "tests/online/support/two_players.h"

#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <sys/wait.h>
#include <thread>

namespace tessarin::online::testing {
namespace {

using namespace std::chrono_literals;

// A room may wait for its lease to lapse (6 s) and the next instance's tick (2 s).
constexpr auto kHandOver = 20s;

class SharedServers : public ::testing::Test {
protected:
    std::unique_ptr<ServerProcess> instance() {
        return std::make_unique<ServerProcess>(std::vector<std::string>{"--redis", redis.url()});
    }

    // A player whose line was lost comes back through `port`, as its program does: asking
    // again while the instance sends it away to come back later.
    std::unique_ptr<ScriptedPlayer> resume(std::uint16_t port, const std::string& token,
                                           ScriptedPlayer& other) {
        const auto deadline = std::chrono::steady_clock::now() + kHandOver;
        while (std::chrono::steady_clock::now() < deadline) {
            auto p = std::make_unique<ScriptedPlayer>(port);
            p->connection->send(Hello{});
            p->connection->send(Resume{token});
            wait_until(
                {p.get(), &other},
                [&] { return p->game.has_state() || p->connection->link() == Link::closed; },
                kHandOver);
            if (p->game.has_state() && p->connection->link() != Link::closed) {
                return p;
            }
            EXPECT_FALSE(p->game.error()) << "the resume was refused";
            std::this_thread::sleep_for(200ms);
        }
        ADD_FAILURE() << "no resume through port " << port << " within " << kHandOver.count()
                      << " s";
        return nullptr;
    }

    static bool both_play(ScriptedPlayer& a, ScriptedPlayer& b) {
        return wait_until({&a, &b}, [&] {
            return a.game.room().phase == RoomPhase::playing &&
                   b.game.room().phase == RoomPhase::playing;
        });
    }

    static void names(ScriptedPlayer& a, ScriptedPlayer& b) {
        a.connection->send(SetName{"Anna"});
        b.connection->send(SetName{"Bo 王"});
        ASSERT_TRUE(wait_until({&a, &b}, [&] {
            return a.game.names() == Names{"Anna", "Bo 王"} && b.game.names() == a.game.names();
        }));
    }

    // Anna creates at A, which holds the room; Bo joins at B, whose moves go to A.
    void seat_at_a_and_b() {
        anna = std::make_unique<ScriptedPlayer>(a->port());
        bo = std::make_unique<ScriptedPlayer>(b->port());
        table.seat(*anna, *bo);
    }

    // A failure shows what the instances logged.
    void TearDown() override {
        if (HasFailure()) {
            std::cerr << "instance A's log:\n" << a->log() << "instance B's log:\n" << b->log();
        }
    }

    RedisProcess redis{{}, RedisData::kept};
    std::unique_ptr<ServerProcess> a = instance();
    std::unique_ptr<ServerProcess> b = instance();
    TwoPlayers table;
    std::unique_ptr<ScriptedPlayer> anna;
    std::unique_ptr<ScriptedPlayer> bo;
};

TEST_F(SharedServers, TheOtherInstanceCarriesTheRoomOnWhenOneIsKilled) {
    seat_at_a_and_b();
    ASSERT_FALSE(HasFatalFailure());
    names(*anna, *bo);
    for (int i = 0; i < 6 && !HasFatalFailure(); ++i) {
        table.play_one(*anna, *bo);
    }
    ASSERT_FALSE(HasFatalFailure());

    // A dies: Anna comes back through B once B has taken the room over.
    const std::string anna_token = anna->game.seat().resume_token;
    ::kill(a->pid(), SIGKILL);
    ASSERT_TRUE(wait_until({anna.get()}, [&] { return anna->connection->link() == Link::closed; }))
        << "Anna's line outlived her instance";
    // B, taking the room over, finds that nobody holds Anna's line any more: Bo is told.
    ASSERT_TRUE(wait_until(
        {bo.get()},
        [&] {
            return bo->game.room() == RoomStatus{RoomPhase::away, 1, CloseReason::none};
        },
        kHandOver))
        << "Bo was not told that Anna's line is gone";
    anna = resume(b->port(), anna_token, *bo);
    ASSERT_TRUE(anna);
    ASSERT_TRUE(both_play(*anna, *bo));
    EXPECT_EQ(anna->game.number(), 6) << "a move before the kill was lost or doubled";
    EXPECT_EQ(anna->game.confirmed(), bo->game.confirmed());
    EXPECT_EQ(anna->game.names(), (Names{"Anna", "Bo 王"}));
    for (int i = 0; i < 6 && !HasFatalFailure(); ++i) {
        table.play_one(*anna, *bo, kHandOver);
    }
    ASSERT_FALSE(HasFatalFailure());

    // A is back; Bo's line is cut and he resumes through it, and the game goes on across the
    // two instances again.
    a = instance();
    const std::string bo_token = bo->game.seat().resume_token;
    bo->connection->drop();
    bo = resume(a->port(), bo_token, *anna);
    ASSERT_TRUE(bo);
    ASSERT_TRUE(both_play(*anna, *bo));
    EXPECT_EQ(bo->game.number(), 12);
    for (int i = 0; i < 4 && !HasFatalFailure(); ++i) {
        table.play_one(*anna, *bo, kHandOver);
    }
    EXPECT_EQ(anna->game.number(), 16);
}

TEST_F(SharedServers, ASeriesPlayedAcrossAnInstancesRestartEndsWithTheSameCountsOnBothSides) {
    seat_at_a_and_b();
    ASSERT_FALSE(HasFatalFailure());
    names(*anna, *bo);
    const auto play_until_game = [&](int spiel) {
        while (anna->game.confirmed().spiel < spiel && !HasFatalFailure()) {
            table.play_one(*anna, *bo, kHandOver);
        }
    };
    // The first game to its end, and a few moves into the second.
    play_until_game(2);
    for (int i = 0; i < 5 && !HasFatalFailure(); ++i) {
        table.play_one(*anna, *bo);
    }
    ASSERT_FALSE(HasFatalFailure());

    // A, which holds the room, restarts: stopped, it hands the room on; started again, it is
    // where Anna resumes.
    const std::string anna_token = anna->game.seat().resume_token;
    const rules::GameState before = anna->game.confirmed();
    const std::int64_t number = anna->game.number();
    ASSERT_EQ(a->stop(), 0) << a->log();
    ASSERT_TRUE(wait_until({anna.get()}, [&] { return anna->connection->link() == Link::closed; }))
        << "Anna's line outlived her instance";
    a = instance();
    anna = resume(a->port(), anna_token, *bo);
    ASSERT_TRUE(anna);
    ASSERT_TRUE(both_play(*anna, *bo));
    EXPECT_EQ(anna->game.number(), number) << "a move before the restart was lost or doubled";
    EXPECT_EQ(anna->game.confirmed(), before);
    EXPECT_EQ(bo->game.confirmed(), before);

    // The second and the third game to their ends: both sides count the same games, won, lost
    // and level, and every move between went through once (play_one checks each).
    play_until_game(4);
    ASSERT_FALSE(HasFatalFailure());
    const rules::GameState& end = anna->game.confirmed();
    EXPECT_EQ(end, bo->game.confirmed());
    EXPECT_EQ(end.spiel, 4);
    EXPECT_LE(end.gewonnen + end.verloren, 3);
    EXPECT_EQ(anna->game.names(), (Names{"Anna", "Bo 王"}));
    EXPECT_EQ(bo->game.names(), anna->game.names());
}

TEST_F(SharedServers, AShortCodeJoinsThroughAnyInstanceOnce) {
    anna = std::make_unique<ScriptedPlayer>(a->port());
    anna->connection->send(Hello{});
    anna->connection->send(Create{});
    ASSERT_TRUE(wait_until({anna.get()}, [&] { return anna->game.seated(); }));
    const std::string code = anna->game.seat().code;

    struct Case {
        const char* what;
        std::uint16_t port;
        std::string code;
        bool joins;
        ErrorCode error;
    };
    const Case cases[] = {
        {"a wrong code at B", b->port(), code == "222222" ? "333333" : "222222", false,
         ErrorCode::no_room},
        {"the code at B", b->port(), code, true, ErrorCode::order},
        {"the code again at A", a->port(), code, false, ErrorCode::no_room},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPlayer p(c.port);
        p.connection->send(Hello{});
        p.connection->send(Join{{}, c.code});
        ASSERT_TRUE(wait_until({anna.get(), &p}, [&] {
            return p.game.has_state() || p.connection->link() == Link::closed;
        }));
        if (c.joins) {
            EXPECT_EQ(p.game.seat().player, 2);
            EXPECT_TRUE(wait_until({anna.get(), &p},
                                   [&] { return anna->game.room().phase == RoomPhase::playing; }));
        } else {
            ASSERT_TRUE(p.game.error());
            EXPECT_EQ(p.game.error()->why, c.error);
        }
    }
}

TEST_F(SharedServers, WhileRedisRestartsTheGamePausesThenGoesOn) {
    seat_at_a_and_b();
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 4 && !HasFatalFailure(); ++i) {
        table.play_one(*anna, *bo);
    }
    ASSERT_FALSE(HasFatalFailure());

    // Without Redis nothing can be written: both instances send their players away.
    const std::string anna_token = anna->game.seat().resume_token;
    const std::string bo_token = bo->game.seat().resume_token;
    ASSERT_EQ(redis.stop(), 0) << redis.log();
    ASSERT_TRUE(wait_until({anna.get(), bo.get()}, [&] {
        return anna->connection->link() == Link::closed && bo->connection->link() == Link::closed;
    })) << "a player stayed at a table that cannot write";
    EXPECT_FALSE(anna->game.error());
    EXPECT_FALSE(bo->game.error());

    redis.start();
    anna = resume(a->port(), anna_token, *bo);
    ASSERT_TRUE(anna);
    bo = resume(b->port(), bo_token, *anna);
    ASSERT_TRUE(bo);
    ASSERT_TRUE(both_play(*anna, *bo));
    EXPECT_EQ(anna->game.number(), 4);
    EXPECT_EQ(bo->game.confirmed(), anna->game.confirmed());
    for (int i = 0; i < 4 && !HasFatalFailure(); ++i) {
        table.play_one(*anna, *bo, kHandOver);
    }
    EXPECT_EQ(bo->game.number(), 8);
}

} // namespace
} // namespace tessarin::online::testing

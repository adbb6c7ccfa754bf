// Scripted players on 127.0.0.1 against one tessarin-server (one thread), in steps of more
// rooms: the rooms held, moves a second, the time from a move's sending to the opponent's
// seeing it (p50, p99), the server's memory per connection and its CPU per move.
//
//   tessarin_online_load [--rooms 100,500,1000] [--seconds 10] [--interval-ms 2000]
//                        [--redis URL [--instances 2]]
//
// With --redis the server shares its rooms through that Redis (which must be running); with
// --instances 2 two servers share them, each room's inviter at the first and its friend at the
// second (memory and CPU are then both servers' together).
//
// Each player moves every interval (a room moves every half interval, by whoever is to move:
// a take when the pointer is on a stone, else a step). All players run in this one process on
// one event loop, one WebSocket each, driven by their own completions (nothing is polled in
// turn), so a move's time is taken when the opponent's read completes: the client's share of
// the times is one pass of this loop. The process takes the second core (the server the first,
// where the machine has two).

#include "bench/online/bench_options.h"
#include "bench/online/player_line.h"
#include "bench/online/server_children.h"
#include "online/client/online_game.h"

#include <algorithm>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <utility> // before Asio: its C++20 parts use std::exchange
#include <vector>

namespace {

using namespace tessarin::online;
using namespace tessarin::bench;
namespace net = boost::asio;
namespace beast = boost::beast;
using Clock = std::chrono::steady_clock;

struct Room;

struct Tally {
    std::vector<double> latencies;
    long moves = 0;
    long refused = 0;
    long failures = 0;
    int seated = 0;
    bool measuring = false;
};

// One player: a line on the shared loop and the player's view of the game.
struct Player {
    Player(net::io_context& ioc, Room& owner, int which)
        : line(ioc, {[this] { opened(); }, [this](const Message& m) { received(m); },
                     [this] { broke(); }}),
          room(owner), side(which) {}
    PlayerLine line;
    OnlineGame game;
    Room& room;
    int side;
    bool closed = false;
    std::function<void()> connected; // called once the line is open or failed to open

    void start(std::uint16_t port, std::function<void()> done);
    void opened();
    void broke();
    void send(const Message& message) { line.send(message); }
    void received(const Message& message);
};

struct Room {
    Room(net::io_context& ioc, Tally& counts)
        : p{Player(ioc, *this, 0), Player(ioc, *this, 1)}, timer(ioc), tally(counts) {}
    Player p[2];
    net::steady_timer timer;
    Tally& tally;
    Clock::time_point sent{};
    std::int64_t awaited = 0; // the move number whose arrival at the opponent is timed
    int mover = 0;
    bool playing = false;

    void arrived(int side) {
        if (!playing && p[0].game.has_state() && p[1].game.has_state() &&
            p[0].game.room().phase == RoomPhase::playing) {
            playing = true;
            ++tally.seated;
        }
        if (awaited > 0 && side != mover && p[side].game.number() >= awaited) {
            if (tally.measuring) {
                tally.latencies.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            }
            awaited = 0;
        }
    }

    void move() {
        if (!playing || awaited != 0) {
            return;
        }
        const int side = p[0].game.confirmed().am_zug - 1;
        Player& player = p[side];
        if (player.game.number() != p[1 - side].game.number()) {
            return;
        }
        const auto request = player.game.play(next_move(player.game, side));
        if (request) {
            sent = Clock::now();
            awaited = request->number;
            mover = side;
            player.send(*request);
            if (tally.measuring) {
                ++tally.moves;
            }
        }
    }

    void tick(Clock::duration every) {
        timer.expires_at(timer.expiry() + every);
        timer.async_wait([this, every](beast::error_code ec) {
            if (!ec) {
                move();
                tick(every);
            }
        });
    }
};

void Player::start(std::uint16_t port, std::function<void()> done) {
    connected = std::move(done);
    line.open(port, std::chrono::seconds(60));
}

void Player::opened() {
    send(Hello{});
    if (side == 0) {
        send(Create{});
    } else if (room.p[0].game.seated()) {
        send(Join{room.p[0].game.seat().room_token, {}});
    }
    if (auto done = std::exchange(connected, nullptr)) {
        done();
    }
}

void Player::broke() {
    if (!closed) {
        ++room.tally.failures;
    }
    closed = true;
    if (auto done = std::exchange(connected, nullptr)) {
        done();
    }
}

void Player::received(const Message& message) {
    const bool was_seated = game.seated();
    const std::size_t refusals = game.refusals().size();
    if (const auto answer = game.receive(message)) {
        send(*answer);
    }
    if (game.refusals().size() > refusals && room.tally.measuring) {
        ++room.tally.refused;
    }
    // The friend joins once both its line and the room are there, whichever came first.
    if (side == 0 && !was_seated && game.seated() && room.p[1].line.is_open()) {
        room.p[1].send(Join{game.seat().room_token, {}});
    }
    room.arrived(side);
}

// One step of the ladder: `rooms` rooms for `seconds`.
void run(const std::vector<Child>& server, int rooms, int seconds, int interval_ms) {
    const long rss_before = rss_kb(server);
    net::io_context ioc{1};
    Tally tally;
    std::vector<std::unique_ptr<Room>> all;
    for (int i = 0; i < rooms; ++i) {
        all.push_back(std::make_unique<Room>(ioc, tally));
    }
    // Connect a few hundred at a time: the server's backlog is finite.
    const std::uint16_t inviters = server.front().port;
    const std::uint16_t friends = server.back().port;
    std::size_t next = 0;
    const std::size_t total = all.size() * 2;
    std::function<void()> connect_next = [&] {
        if (next < total) {
            const std::size_t k = next++;
            all[k / 2]->p[k % 2].start(k % 2 == 0 ? inviters : friends, connect_next);
        }
    };
    for (int i = 0; i < 256; ++i) {
        connect_next();
    }
    const auto setup_start = Clock::now();
    while (tally.seated + tally.failures < rooms &&
           Clock::now() - setup_start < std::chrono::seconds(180)) {
        ioc.run_for(std::chrono::milliseconds(100));
    }
    const double setup = std::chrono::duration<double>(Clock::now() - setup_start).count();
    const long rss_held = rss_kb(server);

    // Each room moves every half interval, the rooms' phases spread over it.
    std::mt19937 random(7);
    const auto half = std::chrono::milliseconds(interval_ms / 2);
    const auto start = Clock::now();
    for (auto& r : all) {
        r->timer.expires_at(
            start + std::chrono::milliseconds(random() % static_cast<unsigned>(interval_ms / 2)) -
            half);
        r->tick(half);
    }
    // One interval to settle, then the measured seconds.
    ioc.run_for(std::chrono::milliseconds(interval_ms));
    tally.measuring = true;
    const double cpu_start = cpu_seconds(server);
    ioc.run_for(std::chrono::seconds(seconds));
    tally.measuring = false;
    const double cpu = cpu_seconds(server) - cpu_start;
    const long rss_end = rss_kb(server);

    auto& l = tally.latencies;
    std::sort(l.begin(), l.end());
    auto pct = [&](double q) {
        return l.empty() ? 0.0
                         : l[std::min(l.size() - 1,
                                      static_cast<std::size_t>(q * static_cast<double>(l.size())))];
    };
    std::printf(
        "rooms %5d (playing %5d, connections %6d, seated in %5.1f s): %7.1f moves/s, "
        "move to opponent p50 %6.2f ms p99 %7.2f ms max %7.2f ms, server %5.1f KB/connection "
        "(%5.1f at the end), %6.1f us CPU/move, %ld refused, %ld failed\n",
        rooms, tally.seated, 2 * rooms, setup, static_cast<double>(tally.moves) / seconds, pct(0.5),
        pct(0.99), l.empty() ? 0.0 : l.back(),
        static_cast<double>(rss_held - rss_before) / (2.0 * rooms),
        static_cast<double>(rss_end - rss_before) / (2.0 * rooms),
        tally.moves > 0 ? cpu * 1e6 / static_cast<double>(tally.moves) : 0.0, tally.refused,
        tally.failures);
    std::fflush(stdout);
    // Close every connection and wait until the server has let them go.
    for (auto& r : all) {
        r->timer.cancel();
        for (auto& p : r->p) {
            p.closed = true;
            p.line.end();
        }
    }
    ioc.run_for(std::chrono::seconds(1));
    all.clear();
}

bool numbers(const std::string& list, std::vector<int>& out) {
    std::vector<int> read;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        int n = 0;
        if (!whole_number(item, 1, n)) {
            return false;
        }
        read.push_back(n);
    }
    if (read.empty()) {
        return false;
    }
    out = read;
    return true;
}

constexpr const char* usage =
    "usage: tessarin_online_load [--rooms 100,500,1000] [--seconds 10] [--interval-ms 2000]\n"
    "                            [--redis URL [--instances 2]]\n";

} // namespace

int main(int argc, char** argv) {
    std::vector<int> ladder{100, 500, 1000};
    int seconds = 10;
    int interval = 2000;
    std::string redis;
    int instances = 1;
    const int done = read_options(
        argc, argv,
        {{"--rooms", [&](const std::string& v) { return numbers(v, ladder); }},
         {"--seconds", [&](const std::string& v) { return whole_number(v, 1, seconds); }},
         {"--interval-ms", [&](const std::string& v) { return whole_number(v, 1, interval); }},
         {"--redis",
          [&](const std::string& v) {
              redis = v;
              return !v.empty();
          }},
         {"--instances",
          [&](const std::string& v) { return whole_number(v, 1, instances) && instances <= 2; }}},
        usage);
    if (done >= 0) {
        return done;
    }
    // A closed output (a pager quit early) must not end the run before its servers are stopped.
    std::signal(SIGPIPE, SIG_IGN);
    // Two sockets a room here and two in the server (which inherits the limit).
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    std::printf("file descriptors: %llu\n", static_cast<unsigned long long>(limit.rlim_cur));

    if (instances > 1 && redis.empty()) {
        std::cerr << "--instances 2 needs --redis: instances share rooms only through Redis\n";
        return 2;
    }
    std::vector<Child> servers;
    for (int i = 0; i < std::max(1, std::min(instances, 2)); ++i) {
        servers.push_back(start_server(redis.empty() ? std::vector<std::string>{}
                                                     : std::vector<std::string>{"--redis", redis}));
        pin(servers.back().pid, 0);
    }
    pin(0, 1);
    for (const int rooms : ladder) {
        run(servers, rooms, seconds, interval);
    }
    for (Child& s : servers) {
        stop(s);
    }
    return 0;
}

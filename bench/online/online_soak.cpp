// Rooms shared by two tessarin-server instances through one redis-server (append-only, synced
// at every write), all on 127.0.0.1, played for minutes while one instance after the other is
// killed (SIGKILL) and started again on its port: every room has a player at each instance, so
// every kill cuts one line of every room. A player whose line was cut resumes at once through
// the instance that lives (as behind a proxy), and sends again its moves that were not answered.
//
//   tessarin_online_soak [--rooms 2000] [--minutes 10] [--kill-every-s 60]
//                        [--interval-ms 4000] [--restart-after-ms 1000]
//
// Told at the end: moves played; moves lost (a player had a move confirmed that a later full
// state no longer holds); moves doubled (a room's move number beyond every move sent in it);
// rooms whose two players disagree once the moves stop; the moves the server refused, by
// reason; the time from a move's sending to the opponent's seeing it (p50, p99, max, the
// failovers included); the failover time of each room after each kill (from the kill to the
// opponent's seeing the first move sent after it: median and slowest), and the rooms that had
// not moved again by the next kill or the end; the servers' and Redis's memory and CPU.

#include "bench/online/bench_options.h"
#include "bench/online/player_line.h"
#include "bench/online/server_children.h"
#include "online/client/online_game.h"
#include "online/protocol/codec.h"
#include "online/protocol/game_text.h"

#include <algorithm>
#include <array>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <utility> // before Asio: its C++20 parts use std::exchange
#include <vector>

namespace {

using namespace tessarin::online;
using namespace tessarin::bench;
namespace net = boost::asio;
namespace beast = boost::beast;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct Soak {
    net::io_context ioc{1};
    std::vector<Child> servers; // the two instances
    std::array<bool, 2> alive{true, true};
    std::mt19937 random{11};
    bool settling = false; // no more moves: what is in flight settles

    std::vector<double> latencies;
    std::vector<double> failovers;
    long moves = 0;
    long lost = 0;
    long doubled = 0;
    std::map<Refusal, long> refused; // moves the server refused, by its reason
    long resumes = 0;
    long attempts = 0; // connections made again (resumes tried)
    long gone = 0;     // players whose room was gone when they came back
    long stalled = 0;  // rooms that had not moved again by the next kill or the end
    int seated = 0;
    int setup_failures = 0;

    // The instance a player goes to: its own while it lives, else the other.
    int instance_for(int home) const {
        return alive[static_cast<std::size_t>(home)] ? home : 1 - home;
    }
};

struct Room;

// One player: a line on the shared loop, made again whenever it is cut.
struct Player {
    Player(Soak& s, Room& r, int which, int instance)
        : soak(s), room(r), side(which), home(instance),
          line(s.ioc, {[this] { opened(); }, [this](const Message& m) { received(m); },
                       [this] { cut(); }}),
          retry(s.ioc) {}
    Soak& soak;
    Room& room;
    int side;
    int home;
    PlayerLine line;
    OnlineGame game;
    net::steady_timer retry;
    bool resuming = false;
    bool finished = false; // the room is gone: nothing more
    std::int64_t highest = 0;

    void connect();
    void opened();
    void send(const Message& message) { line.send(message); }
    void cut();
    void received(const Message& message);
};

struct Room {
    Room(Soak& s, int inviter_at)
        : soak(s), p{Player(s, *this, 0, inviter_at), Player(s, *this, 1, 1 - inviter_at)},
          timer(s.ioc) {}
    Soak& soak;
    Player p[2];
    net::steady_timer timer;
    bool playing = false;
    Clock::time_point sent{};
    std::int64_t awaited = 0; // the move whose arrival at the opponent is timed
    int mover = 0;
    std::int64_t issued = 0;                 // the highest move number sent in this room
    std::optional<Clock::time_point> killed; // a kill whose failover is being timed
    std::int64_t probe = 0;                  // the first move sent after it

    bool both_play() const {
        return p[0].game.has_state() && p[1].game.has_state() && p[0].line.is_open() &&
               p[1].line.is_open() && !p[0].resuming && !p[1].resuming &&
               p[0].game.room().phase == RoomPhase::playing &&
               p[1].game.room().phase == RoomPhase::playing;
    }

    void arrived(int side) {
        if (!playing && both_play()) {
            playing = true;
            ++soak.seated;
        }
        const std::int64_t n = p[side].game.number();
        if (n > issued && issued > 0) {
            soak.doubled += n - issued;
            issued = n;
        }
        if (awaited > 0 && side != mover && n >= awaited) {
            soak.latencies.push_back(ms_since(sent));
            awaited = 0;
        }
        if (probe > 0 && side != mover && n >= probe) {
            soak.failovers.push_back(ms_since(*killed));
            killed.reset();
            probe = 0;
        }
    }

    void move() {
        if (soak.settling || !both_play() || awaited != 0) {
            return;
        }
        const int side = p[0].game.confirmed().am_zug - 1;
        Player& player = p[side];
        if (player.game.number() != p[1 - side].game.number() ||
            !player.game.unanswered().empty()) {
            return;
        }
        const auto request = player.game.play(next_move(player.game, side));
        if (!request) {
            return;
        }
        sent = Clock::now();
        awaited = request->number;
        mover = side;
        issued = std::max(issued, request->number);
        if (killed && probe == 0) {
            probe = request->number;
        }
        player.send(*request);
        ++soak.moves;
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

void Player::connect() {
    if (finished) {
        return;
    }
    const int at = soak.instance_for(home);
    line.open(soak.servers[static_cast<std::size_t>(at)].port, std::chrono::seconds(30));
}

void Player::opened() {
    send(Hello{});
    if (game.seated()) {
        resuming = true;
        ++soak.attempts;
        send(Resume{game.seat().resume_token});
    } else if (side == 0) {
        send(Create{});
    } else {
        send(Join{room.p[0].game.seat().room_token, {}});
    }
}

// The line is gone (cut by a kill, sent away to come back, or never made): a new one soon,
// spread over a moment so that the players of a killed instance do not all come at once.
void Player::cut() {
    resuming = false;
    if (finished) {
        return;
    }
    if (!game.seated()) {
        ++soak.setup_failures;
        finished = true;
        return;
    }
    retry.expires_after(std::chrono::milliseconds(50 + soak.random() % 450));
    retry.async_wait([this](beast::error_code ec) {
        if (!ec) {
            connect();
        }
    });
}

void Player::received(const Message& message) {
    const bool was_seated = game.seated();
    const std::size_t refusals = game.refusals().size();
    if (const auto answer = game.receive(message)) {
        send(*answer);
    }
    if (game.error()) {
        std::fprintf(stderr, "player %d of a room: %s\n", side + 1,
                     encode(Message(*game.error())).c_str());
        ++soak.gone;
        finished = true;
        line.end();
        return;
    }
    if (game.refusals().size() > refusals) {
        ++soak.refused[game.refusals().back().why];
        if (room.mover == side) {
            room.awaited = 0;
        }
    }
    // A move confirmed once stays: a later full state that holds fewer moves lost some.
    if (game.has_state()) {
        if (game.number() < highest) {
            soak.lost += highest - game.number();
        }
        highest = std::max(highest, game.number());
    }
    if (side == 0 && !was_seated && game.seated()) {
        room.p[1].connect(); // the friend, once the room is there
    }
    if (resuming && std::holds_alternative<FullState>(message)) {
        // Resumed: the own moves the cut line may not have carried go again (the server
        // applies each number once).
        resuming = false;
        ++soak.resumes;
        for (const MoveRequest& request : game.unanswered()) {
            send(request);
        }
        room.arrived(side);
        room.move(); // the room need not wait for its next turn to show it plays again
        return;
    }
    room.arrived(side);
}

double percentile(std::vector<double>& v, double q) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

constexpr const char* usage =
    "usage: tessarin_online_soak [--rooms 2000] [--minutes 10] [--kill-every-s 60]\n"
    "                            [--interval-ms 4000] [--restart-after-ms 1000]\n";

} // namespace

int main(int argc, char** argv) {
    int rooms = 2000;
    int minutes = 10;
    int kill_every = 60;
    int interval = 4000;
    int restart_after = 1000;
    const auto at_least = [](int least, int& out) {
        return [least, &out](const std::string& v) { return whole_number(v, least, out); };
    };
    const int done = read_options(argc, argv,
                                  {{"--rooms", at_least(1, rooms)},
                                   {"--minutes", at_least(1, minutes)},
                                   {"--kill-every-s", at_least(1, kill_every)},
                                   {"--interval-ms", at_least(1, interval)},
                                   {"--restart-after-ms", at_least(0, restart_after)}},
                                  usage);
    if (done >= 0) {
        return done;
    }
    // A closed output (a pager quit early) must not end the run before Redis and the servers are
    // stopped.
    std::signal(SIGPIPE, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("tessarin-soak-" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(folder);
    Child redis = start_redis(folder.string());
    const std::vector<std::string> shared{"--redis",
                                          "redis://127.0.0.1:" + std::to_string(redis.port)};
    Soak soak;
    soak.servers = {start_server(shared), start_server(shared)};
    std::printf("redis at %u, instances at %u and %u; %d rooms, %d min, a kill every %d s\n",
                redis.port, soak.servers[0].port, soak.servers[1].port, rooms, minutes, kill_every);
    std::fflush(stdout);

    std::vector<std::unique_ptr<Room>> all;
    for (int i = 0; i < rooms; ++i) {
        all.push_back(std::make_unique<Room>(soak, i % 2));
    }
    // Seat the rooms a few hundred lines at a time: the servers' backlogs are finite.
    std::size_t next = 0;
    std::function<void()> seat_next = [&] {
        while (next < all.size() &&
               static_cast<int>(next) - soak.seated - soak.setup_failures < 200) {
            all[next++]->p[0].connect();
        }
    };
    auto seat_timer = std::make_unique<net::steady_timer>(soak.ioc);
    std::function<void()> pace = [&] {
        seat_next();
        if (soak.seated + soak.setup_failures < rooms) {
            seat_timer->expires_after(std::chrono::milliseconds(50));
            seat_timer->async_wait([&](beast::error_code ec) {
                if (!ec) {
                    pace();
                }
            });
        }
    };
    pace();
    const auto setup_start = Clock::now();
    while (soak.seated + soak.setup_failures < rooms &&
           Clock::now() - setup_start < std::chrono::minutes(5)) {
        soak.ioc.run_for(std::chrono::milliseconds(100));
    }
    std::printf("seated %d rooms in %.1f s (%d failed)\n", soak.seated,
                std::chrono::duration<double>(Clock::now() - setup_start).count(),
                soak.setup_failures);
    std::fflush(stdout);

    // Each room moves every half interval, the rooms' phases spread over it.
    const auto half = std::chrono::milliseconds(interval / 2);
    const auto start = Clock::now();
    for (auto& r : all) {
        r->timer.expires_at(
            start + std::chrono::milliseconds(soak.random() % static_cast<unsigned>(interval / 2)) -
            half);
        r->tick(half);
    }

    // One instance after the other killed and started again on its port.
    const double cpu_before = cpu_seconds(soak.servers) + cpu_seconds(redis.pid);
    int victim = 0;
    int kills = 0;
    net::steady_timer killer(soak.ioc);
    net::steady_timer restarter(soak.ioc);
    std::function<void()> next_kill = [&] {
        killer.expires_after(std::chrono::seconds(kill_every));
        killer.async_wait([&](beast::error_code ec) {
            if (ec) {
                return;
            }
            Child& dead = soak.servers[static_cast<std::size_t>(victim)];
            kill(dead.pid, SIGKILL);
            waitpid(dead.pid, nullptr, 0);
            soak.alive[static_cast<std::size_t>(victim)] = false;
            ++kills;
            const auto at = Clock::now();
            for (auto& r : all) {
                soak.stalled += r->killed.has_value() ? 1 : 0;
                r->killed = at;
                r->probe = 0;
            }
            std::printf("%5.0f s: instance %d killed\n",
                        std::chrono::duration<double>(at - start).count(), victim);
            std::fflush(stdout);
            restarter.expires_after(std::chrono::milliseconds(restart_after));
            restarter.async_wait([&, which = victim](beast::error_code e) {
                if (e) {
                    return;
                }
                Child& c = soak.servers[static_cast<std::size_t>(which)];
                c = start_server(shared, "127.0.0.1:" + std::to_string(c.port));
                soak.alive[static_cast<std::size_t>(which)] = true;
            });
            victim = 1 - victim;
            next_kill();
        });
    };
    next_kill();
    soak.ioc.run_for(std::chrono::minutes(minutes));

    // The moves stop; what is in flight settles (cut lines resume); then both players of every
    // room must agree.
    soak.settling = true;
    killer.cancel();
    for (auto& r : all) {
        r->timer.cancel();
    }
    soak.ioc.run_for(std::chrono::seconds(15));
    int disagree = 0;
    for (auto& r : all) {
        if (r->p[0].finished || r->p[1].finished) {
            continue; // counted among the players whose room was gone
        }
        const OnlineGame& a = r->p[0].game;
        const OnlineGame& b = r->p[1].game;
        if (a.number() != b.number() || digest(a.confirmed()) != digest(b.confirmed())) {
            ++disagree;
        }
    }
    const double cpu = cpu_seconds(soak.servers) + cpu_seconds(redis.pid) - cpu_before;
    const long server_kb = rss_kb(soak.servers);
    const long redis_kb = rss_kb(redis.pid);
    for (auto& r : all) {
        soak.stalled += r->killed.has_value() ? 1 : 0;
    }
    long refused = 0;
    std::string reasons;
    for (const auto& [why, n] : soak.refused) {
        refused += n;
        reasons += (reasons.empty() ? " (" : ", ") + std::string(refusal_text(why)) + " " +
                   std::to_string(n);
    }
    reasons += reasons.empty() ? "" : ")";
    const double moves_per_s = static_cast<double>(soak.moves) / (minutes * 60.0);
    const double p50 = percentile(soak.latencies, 0.5);
    const double p99 = percentile(soak.latencies, 0.99);
    const double slowest = soak.latencies.empty() ? 0.0 : soak.latencies.back();
    const double failover_median = percentile(soak.failovers, 0.5);
    const double failover_p99 = percentile(soak.failovers, 0.99);
    const double failover_slowest = soak.failovers.empty() ? 0.0 : soak.failovers.back();
    std::printf(
        "moves %ld (%.1f/s), lost %ld, doubled %ld, rooms that disagree %d, refused %ld%s\n"
        "move to opponent p50 %.2f ms p99 %.2f ms max %.0f ms (%zu timed)\n"
        "kills %d; failover (kill to the first move after it seen by the opponent) over %zu "
        "room-kills: median %.0f ms, p99 %.0f ms, slowest %.0f ms\n"
        "rooms that had not moved again by the next kill or the end %ld; resumes %ld of %ld tries, "
        "players whose room was gone %ld\n"
        "CPU %.1f us per move (both servers and Redis), memory: servers %ld KB, Redis %ld KB\n",
        soak.moves, moves_per_s, soak.lost, soak.doubled, disagree, refused, reasons.c_str(), p50,
        p99, slowest, soak.latencies.size(), kills, soak.failovers.size(), failover_median,
        failover_p99, failover_slowest, soak.stalled, soak.resumes, soak.attempts, soak.gone,
        soak.moves > 0 ? cpu * 1e6 / static_cast<double>(soak.moves) : 0.0, server_kb, redis_kb);
    std::fflush(stdout);

    for (Child& s : soak.servers) {
        stop(s);
    }
    stop(redis);
    std::filesystem::remove_all(folder);
    return soak.lost == 0 && soak.doubled == 0 && disagree == 0 ? 0 : 1;
}

// Scripted players on 127.0.0.1 against one tessarin-server (one thread), in steps of more
// rooms: the rooms held, moves a second, the time from a move's sending to the opponent's
// seeing it (p50, p99), the server's memory per connection and its CPU per move.
//
//   tessarin_online_load [--rooms 100,500,1000] [--seconds 10] [--interval-ms 2000]
//
// Each player moves every interval (a room moves every half interval, by whoever is to move:
// a take when the pointer is on a stone, else a step). All players run in this one process,
// one connection each, polled in turn; the client side's own polling adds to the times, so
// they are an upper bound on the server's part.

#include "online/client/connection.h"
#include "online/client/online_game.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace tessarin::online;
using Clock = std::chrono::steady_clock;

struct Player {
    std::unique_ptr<Connection> connection;
    OnlineGame game;
};

struct Room {
    Player p[2];
    Clock::time_point next_move{};
    Clock::time_point sent{};
    std::int64_t awaited = 0; // the move number whose arrival at the opponent is timed
    int mover = 0;
};

struct Server {
    pid_t pid = -1;
    std::uint16_t port = 0;
};

Server start_server() {
    int fds[2];
    if (pipe(fds) != 0) {
        std::exit(1);
    }
    std::vector<std::string> args{TESSARIN_SERVER_PROGRAM, "--listen", "127.0.0.1:0",
                                  "--max-per-address", "0"};
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    Server s;
    if (posix_spawn(&s.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::cerr << "cannot start the server\n";
        std::exit(1);
    }
    close(fds[1]);
    std::string line;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    close(fds[0]);
    s.port = static_cast<std::uint16_t>(std::stoi(line.substr(line.rfind(':') + 1)));
    return s;
}

long rss_kb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "VmRSS:") {
            in >> value;
            return value;
        }
        in.ignore(1 << 16, '\n');
    }
    return 0;
}

double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) {
        fields >> skip;
    }
    double utime = 0;
    double stime = 0;
    fields >> utime >> stime;
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void pump(Player& player) {
    player.connection->poll();
    for (const Message& m : player.connection->take_received()) {
        if (const auto answer = player.game.receive(m)) {
            player.connection->send(*answer);
        }
    }
}

// One step of the ladder: `rooms` rooms for `seconds`.
void run(std::uint16_t port, pid_t server, int rooms, int seconds, int interval_ms) {
    const long rss_before = rss_kb(server);
    std::vector<std::unique_ptr<Room>> all;
    const auto setup_start = Clock::now();
    for (int i = 0; i < rooms; ++i) {
        auto r = std::make_unique<Room>();
        for (auto& p : r->p) {
            p.connection =
                std::make_unique<Connection>("127.0.0.1", port, std::chrono::seconds(30));
            p.connection->send(Hello{});
        }
        r->p[0].connection->send(Create{});
        all.push_back(std::move(r));
    }
    // Seat everybody: creators first, then the friends by token.
    for (bool seated = false; !seated && Clock::now() - setup_start < std::chrono::seconds(120);) {
        seated = true;
        for (auto& r : all) {
            for (auto& p : r->p) {
                pump(p);
            }
            if (r->p[0].game.seated() && !r->p[1].game.seated() &&
                r->p[1].game.error() == std::nullopt && r->awaited == 0) {
                r->p[1].connection->send(Join{r->p[0].game.seat().room_token, {}});
                r->awaited = -1;
            }
            seated = seated && r->p[1].game.has_state() &&
                     r->p[0].game.room().phase == RoomPhase::playing;
        }
    }
    int playing = 0;
    for (auto& r : all) {
        playing += r->p[0].game.room().phase == RoomPhase::playing ? 1 : 0;
        r->awaited = 0;
    }
    const long rss_held = rss_kb(server);
    const double cpu_start = cpu_seconds(server);

    std::mt19937 random(7);
    const auto start = Clock::now();
    const auto half = std::chrono::milliseconds(interval_ms / 2);
    for (auto& r : all) {
        r->next_move =
            start + std::chrono::milliseconds(random() % static_cast<unsigned>(interval_ms / 2));
    }
    std::vector<double> latencies;
    long moves = 0;
    long refused = 0;
    const auto end = start + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        const auto now = Clock::now();
        for (auto& r : all) {
            for (int k = 0; k < 2; ++k) {
                pump(r->p[k]);
            }
            if (r->awaited > 0) {
                const Player& other = r->p[1 - r->mover];
                if (other.game.number() >= r->awaited) {
                    latencies.push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - r->sent).count());
                    r->awaited = 0;
                }
            }
            if (r->awaited == 0 && now >= r->next_move && r->p[0].game.has_state()) {
                const auto& s = r->p[0].game.confirmed();
                const int mover = s.am_zug - 1;
                Player& p = r->p[mover];
                if (p.game.number() != r->p[1 - mover].game.number()) {
                    continue;
                }
                const bool take =
                    p.game.shown().feld(p.game.shown().spalte, p.game.shown().zeile) != 0;
                const Move m = take ? Move::take : mover == 0 ? Move::right : Move::down;
                const auto request = p.game.play(m);
                if (request) {
                    p.connection->send(*request);
                    r->sent = Clock::now();
                    r->awaited = request->number;
                    r->mover = mover;
                    ++moves;
                }
                r->next_move += half;
            }
        }
    }
    const double cpu = cpu_seconds(server) - cpu_start;
    for (auto& r : all) {
        for (auto& p : r->p) {
            refused += static_cast<long>(p.game.refusals().size());
        }
    }
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double q) {
        return latencies.empty()
                   ? 0.0
                   : latencies[std::min(
                         latencies.size() - 1,
                         static_cast<std::size_t>(q * static_cast<double>(latencies.size())))];
    };
    std::printf("rooms %5d (playing %5d, connections %6d): %7.1f moves/s, move to opponent p50 "
                "%6.2f ms p99 %7.2f ms, server %5.1f KB/connection, %6.1f us CPU/move, %ld "
                "refused\n",
                rooms, playing, 2 * rooms, static_cast<double>(moves) / seconds, pct(0.5),
                pct(0.99), static_cast<double>(rss_held - rss_before) / (2.0 * rooms),
                moves > 0 ? cpu * 1e6 / static_cast<double>(moves) : 0.0, refused);
    std::fflush(stdout);
    for (auto& r : all) {
        for (auto& p : r->p) {
            p.connection->close();
        }
    }
    const auto close_end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < close_end) {
        bool open = false;
        for (auto& r : all) {
            for (auto& p : r->p) {
                p.connection->poll();
                open = open || p.connection->link() != Link::closed;
            }
        }
        if (!open) {
            break;
        }
    }
}

std::vector<int> numbers(const std::string& list) {
    std::vector<int> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        out.push_back(std::stoi(item));
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> ladder{100, 500, 1000};
    int seconds = 10;
    int interval = 2000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--rooms") {
            ladder = numbers(argv[i + 1]);
        } else if (a == "--seconds") {
            seconds = std::stoi(argv[i + 1]);
        } else if (a == "--interval-ms") {
            interval = std::stoi(argv[i + 1]);
        }
    }
    // Two sockets a room here, two in the server (which inherits the limit), and each client
    // connection's own poller.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    std::printf("file descriptors: %llu\n", static_cast<unsigned long long>(limit.rlim_cur));

    const Server server = start_server();
    for (const int rooms : ladder) {
        run(server.port, server.pid, rooms, seconds, interval);
    }
    kill(server.pid, SIGTERM);
    waitpid(server.pid, nullptr, 0);
    return 0;
}

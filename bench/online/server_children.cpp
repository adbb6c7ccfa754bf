#include "bench/online/server_children.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <netinet/in.h>
#include <sched.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tessarin::bench {

namespace {

pid_t spawn(std::vector<std::string> args, int out_fd) {
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    }
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        std::cerr << "cannot start " << args[0] << "\n";
        std::exit(1);
    }
    return pid;
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

std::uint16_t free_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t size = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    close(fd);
    return ntohs(a.sin_port);
}

bool answers(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = loopback(port);
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

} // namespace

Child start_server(const std::vector<std::string>& options, const std::string& listen) {
    int fds[2];
    if (pipe(fds) != 0) {
        std::exit(1);
    }
    // Every player of a bench comes from 127.0.0.1: none of the limits per address.
    std::vector<std::string> args{TESSARIN_SERVER_PROGRAM,
                                  "--listen",
                                  listen,
                                  "--max-per-address",
                                  "0",
                                  "--max-rooms",
                                  "0",
                                  "--max-rooms-per-address",
                                  "0",
                                  "--rooms-per-minute",
                                  "0",
                                  "--requests-per-minute",
                                  "0"};
    args.insert(args.end(), options.begin(), options.end());
    Child s;
    s.pid = spawn(args, fds[1]);
    close(fds[1]);
    std::string line;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    close(fds[0]);
    if (line.find("listening on") == std::string::npos) {
        std::cerr << "the server did not start: " << line << "\n";
        std::exit(1);
    }
    s.port = static_cast<std::uint16_t>(std::stoi(line.substr(line.rfind(':') + 1)));
    return s;
}

Child start_redis(const std::string& folder) {
    Child r;
    r.port = free_port();
    const int quiet = ::open("/dev/null", O_WRONLY);
    r.pid = spawn({"redis-server", "--bind", "127.0.0.1", "--port", std::to_string(r.port),
                   "--save", "", "--appendonly", "yes", "--appendfsync", "always", "--dir", folder},
                  quiet);
    close(quiet);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answers(r.port)) {
        if (std::chrono::steady_clock::now() > deadline || waitpid(r.pid, nullptr, WNOHANG) != 0) {
            std::cerr << "redis-server did not start on port " << r.port << "\n";
            std::exit(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return r;
}

void stop(Child& child) {
    if (child.pid > 0) {
        kill(child.pid, SIGTERM);
        waitpid(child.pid, nullptr, 0);
        child.pid = -1;
    }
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

long rss_kb(const std::vector<Child>& children) {
    long sum = 0;
    for (const Child& c : children) {
        sum += rss_kb(c.pid);
    }
    return sum;
}

double cpu_seconds(const std::vector<Child>& children) {
    double sum = 0;
    for (const Child& c : children) {
        sum += cpu_seconds(c.pid);
    }
    return sum;
}

void pin(pid_t pid, int core) {
    if (sysconf(_SC_NPROCESSORS_ONLN) < 2) {
        return;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    sched_setaffinity(pid, sizeof set, &set);
}

} // namespace tessarin::bench

// The redis-server of the Redis tests (redis_process.h).

#include "tests/online/support/redis_process.h"

#include "tests/online/support/loopback_socket.h"
#include "tests/online/support/spawn.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tessarin::online::testing {

namespace {

using Clock = std::chrono::steady_clock;

// redis-server on PATH (or where Debian puts it); empty when there is none.
std::string find_redis_server() {
    std::vector<std::string> folders;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream in(path);
        std::string folder;
        while (std::getline(in, folder, ':')) {
            folders.push_back(folder.empty() ? "." : folder);
        }
    }
    folders.insert(folders.end(), {"/usr/bin", "/usr/sbin", "/usr/local/bin"});
    for (const std::string& folder : folders) {
        const std::string candidate = folder + "/redis-server";
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return "";
}

// A port on 127.0.0.1 that nothing listens on just now.
std::uint16_t free_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        throw std::runtime_error("cannot find a free port on 127.0.0.1");
    }
    close(fd);
    return ntohs(address.sin_port);
}

// One PING over a plain socket: true when Redis answered it (+PONG, or -NOAUTH when it wants
// a password: it answers all the same).
bool answers_ping(std::uint16_t port) {
    const int fd = connect_loopback(port, 1);
    if (fd < 0) {
        return false;
    }
    bool answered = false;
    const std::string ping = "*1\r\n$4\r\nPING\r\n";
    if (write(fd, ping.data(), ping.size()) == static_cast<ssize_t>(ping.size())) {
        char buffer[64];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        const std::string answer(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
        answered = answer.starts_with("+PONG") || answer.starts_with("-NOAUTH");
    }
    close(fd);
    return answered;
}

// The exit status once `pid` has ended, or -1 when it still runs at the deadline.
int wait_for(int pid, Clock::time_point deadline) {
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (Clock::now() > deadline) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

RedisProcess::RedisProcess(std::string password, RedisData data)
    : program_(find_redis_server()), password_(std::move(password)) {
    if (program_.empty()) {
        throw std::runtime_error(
            "redis-server is not installed: the Redis tests need it (Debian package "
            "redis-server, in scripts/packages.txt with the mark test; bash "
            "scripts/install-deps.sh test installs it)");
    }
    log_ = std::filesystem::temp_directory_path() /
           ("tessarin-redis-" + std::to_string(getpid()) + "-" +
            std::to_string(Clock::now().time_since_epoch().count()) + ".log");
    if (data == RedisData::kept) {
        folder_ = log_;
        folder_.replace_extension(".data");
        std::filesystem::create_directory(folder_);
    }
    // Another program may take the free port between looking and starting: try a few.
    std::string why;
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = free_port();
        if (launch(why)) {
            return;
        }
    }
    throw std::runtime_error("redis-server did not start: " + why);
}

RedisProcess::~RedisProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove(log_, ignored);
    if (!folder_.empty()) {
        std::filesystem::remove_all(folder_, ignored);
    }
}

std::string RedisProcess::url() const {
    return "redis://" + (password_.empty() ? "" : ":" + password_ + "@") +
           "127.0.0.1:" + std::to_string(port_);
}

void RedisProcess::start() {
    if (pid_ > 0) {
        throw std::runtime_error("redis-server runs already");
    }
    std::string why;
    if (!launch(why)) {
        throw std::runtime_error("redis-server did not start again on port " +
                                 std::to_string(port_) + ": " + why);
    }
}

bool RedisProcess::launch(std::string& why) {
    std::vector<std::string> arguments{
        program_, "--port", std::to_string(port_), "--bind", "127.0.0.1", "--save", ""};
    if (folder_.empty()) {
        arguments.insert(arguments.end(), {"--appendonly", "no"});
    } else {
        arguments.insert(arguments.end(), {"--appendonly", "yes", "--appendfsync", "always",
                                           "--dir", folder_.string()});
    }
    if (!password_.empty()) {
        arguments.insert(arguments.end(), {"--requirepass", password_});
    }
    const int log_fd = open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (log_fd < 0) {
        why = "cannot open its log " + log_.string();
        return false;
    }
    try {
        pid_ = spawn(arguments, log_fd, log_fd);
    } catch (const std::exception& e) {
        close(log_fd);
        why = e.what();
        return false;
    }
    close(log_fd);
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            why = "it ended at once; its log:\n" + log();
            return false;
        }
        if (answers_ping(port_)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    why = "no answer to PING on port " + std::to_string(port_) + " within 20 s; its log:\n" + log();
    return false;
}

int RedisProcess::stop(int seconds) {
    if (pid_ <= 0) {
        return -1;
    }
    ::kill(pid_, SIGTERM);
    const int status = wait_for(pid_, Clock::now() + std::chrono::seconds(seconds));
    if (status < 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    return status;
}

std::string RedisProcess::log() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace tessarin::online::testing

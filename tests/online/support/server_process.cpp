#include "tests/online/support/server_process.h"

#include "tests/online/support/loopback_socket.h"
#include "tests/online/support/spawn.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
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

namespace tessarin::online::testing {

namespace {

// Reads one line from `fd` into `pending` with a deadline.
std::string line_from(int fd, std::string& pending, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const std::size_t end = pending.find('\n');
        if (end != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) <= 0) {
            return "";
        }
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            return "";
        }
        pending.append(buffer, static_cast<std::size_t>(got));
    }
}

int wait_for(int pid, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

} // namespace

ServerProcess::ServerProcess(std::vector<std::string> extra_arguments,
                             std::vector<std::string> launcher) {
    log_ = std::filesystem::temp_directory_path() /
           ("tessarin-server-" + std::to_string(getpid()) + "-" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".log");
    const int log_fd = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int pipe_fds[2];
    if (log_fd < 0 || pipe(pipe_fds) != 0) {
        throw std::runtime_error("cannot make the server's log or pipe");
    }
    std::vector<std::string> arguments = std::move(launcher);
    arguments.insert(arguments.end(), {TESSARIN_SERVER_PROGRAM, "--listen", "127.0.0.1:0"});
    arguments.insert(arguments.end(), extra_arguments.begin(), extra_arguments.end());
    pid_ = spawn(arguments, pipe_fds[1], log_fd);
    close(pipe_fds[1]);
    close(log_fd);
    std::string pending;
    const std::string line = line_from(pipe_fds[0], pending, 20);
    close(pipe_fds[0]);
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) != 0) {
        stop(2);
        throw std::runtime_error("the server did not say where it listens: '" + line + "'; log:\n" +
                                 log());
    }
    port_ = static_cast<std::uint16_t>(std::stoi(line.substr(prefix.size())));
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        if (stop() < 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    std::error_code ignored;
    std::filesystem::remove(log_, ignored);
}

int ServerProcess::stop(int seconds) {
    if (pid_ <= 0) {
        return -1;
    }
    ::kill(pid_, SIGTERM);
    const int status = wait_for(pid_, seconds);
    if (status >= 0) {
        pid_ = -1;
    }
    return status;
}

std::string ServerProcess::log() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    pid_ = spawn(arguments, pipe_fds[1], -1);
    close(pipe_fds[1]);
    out_ = pipe_fds[0];
}

ChildProcess::~ChildProcess() {
    kill_hard();
    if (out_ >= 0) {
        close(out_);
    }
}

std::string ChildProcess::read_line(int seconds) {
    return line_from(out_, pending_, seconds);
}

void ChildProcess::kill_hard() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

std::string http_exchange(std::uint16_t port, const std::string& request) {
    const int fd = connect_loopback(port, 5);
    if (fd < 0) {
        return "";
    }
    (void)!write(fd, request.data(), request.size());
    std::string answer;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return answer;
}

} // namespace tessarin::online::testing

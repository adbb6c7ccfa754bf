#pragma once

// A tessarin-server started by a test on 127.0.0.1 with a port the system chose, its log
// lines in a file; stopped with SIGTERM (and waited for) at the end.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessarin::online::testing {

class ServerProcess {
public:
    // `launcher`: a program (and its arguments) that starts the server, such as
    // {"prlimit", "--nofile=24:48", "--"}.
    explicit ServerProcess(std::vector<std::string> extra_arguments = {},
                           std::vector<std::string> launcher = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    std::uint16_t port() const { return port_; }
    int pid() const { return pid_; }
    // Sends SIGTERM and waits (at most `seconds`); the exit status, or -1 when it did not end.
    int stop(int seconds = 10);
    std::string log() const;

private:
    int pid_ = -1;
    std::uint16_t port_ = 0;
    std::filesystem::path log_;
};

// A program started with arguments, its standard output read line by line.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // The next line (without its end), or "" after `seconds` or at the end of the output.
    std::string read_line(int seconds = 10);
    void kill_hard();

private:
    int pid_ = -1;
    int out_ = -1;
    std::string pending_;
};

// One HTTP request over a plain socket to 127.0.0.1:port; the whole answer as it came.
std::string http_exchange(std::uint16_t port, const std::string& request);

} // namespace tessarin::online::testing
